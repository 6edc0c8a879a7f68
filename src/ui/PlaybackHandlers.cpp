#include "core/DurationText.h"
#include "core/TimerEnabled.h"
#include "ui/ErrorBoxes.h"
#include "ui/StepGrid.h"
#include "ui/TForm1.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>

namespace {

constexpr qint32 DefaultDuration = 1000;
constexpr qint32 ShortestDuration = 100;

using Controls = QList<QWidget*>;

void setControlsEnabled(const Controls& controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

// The grid's columns run from Voie 10 (column 1) down to Voie 1 (column 10).
void copyStepToOutputs(TForm1& f, int step) {
    for (int col = 1; col <= TForm1::ChannelCount; ++col)
        f.channelLabel(TForm1::ChannelCount + 1 - col)->setText(f.StringGrid1->cell(col, step));
}

void announceEnd() {
    showErrorBox(QStringLiteral("Fin de séquence !"), QStringLiteral("Avertissement"));
}

} // namespace

QList<QWidget*> TForm1::continuousPlayLocks() const {
    return {ButtonLecture,      ButtonChoix0,           ButtonChoix1,          ButtonNouveauPas,
            ButtonSupprimerpas, Buttonpasapas,          ButtonValidationDuree, ButtonOuvrir,
            ButtonEnregistrer,  GroupBoxCommande10voies};
}

QList<QWidget*> TForm1::stepByStepLocks() const {
    return {ButtonLecture,    ButtonChoix0,       ButtonChoix1,
            ButtonNouveauPas, ButtonSupprimerpas, ButtonValidationDuree,
            ButtonOuvrir,     ButtonEnregistrer,  GroupBoxCommande10voies};
}

void TForm1::ButtonLectureClick(QObject* /*Sender*/) {
    CurrentStep = 1;
    // Step 1 comes with the first tick, one step duration after the click.
    setTimerEnabled(*Timer1, true);
    setControlsEnabled(continuousPlayLocks(), false);
}

void TForm1::Timer1Timer(QObject* /*Sender*/) {
    // No tick may run while this one shows a box or waits for the send.
    setTimerEnabled(*Timer1, false);
    if (CurrentStep <= StepCount) {
        copyStepToOutputs(*this, CurrentStep);
        RefreshNewValue();
        // Started again before the send, so that the steps keep the step duration apart
        // however long the write takes. A missing answer makes the send stop it (halted).
        setTimerEnabled(*Timer1, true);
        try {
            SendOutputs();
        } catch (...) {
            // A frame that could not be written ends the playback: no further tick comes.
            setTimerEnabled(*Timer1, false);
            throw;
        }
        EditPasnumero->setText(QString::number(CurrentStep));
        ++CurrentStep;
        return;
    }
    announceEnd();
    CurrentStep = 1;
    setControlsEnabled(continuousPlayLocks(), true);
    setTimerEnabled(*Timer1, false);
}

void TForm1::ButtonpasapasClick(QObject* /*Sender*/) {
    setTimerEnabled(*Timer1, false);
    if (CurrentStep == 1)
        setControlsEnabled(stepByStepLocks(), false);
    if (CurrentStep <= StepCount) {
        copyStepToOutputs(*this, CurrentStep);
        EditPasnumero->setText(QString::number(CurrentStep));
        RefreshNewValue();
        SendOutputs();
        ++CurrentStep;
        return;
    }
    announceEnd();
    CurrentStep = 1;
    setControlsEnabled(stepByStepLocks(), true);
}

void TForm1::ButtonStopClick(QObject* /*Sender*/) {
    CurrentStep = 1;
    setTimerEnabled(*Timer1, false);
    // Whichever mode ran: the continuous list holds the step-by-step one.
    setControlsEnabled(continuousPlayLocks(), true);
}

void TForm1::ButtonValidationDureeClick(QObject* /*Sender*/) {
    const std::optional<qint32> typed = durationFromText(EditPas->text());
    if (!typed) {
        showErrorBox(QStringLiteral("Valeur non valide !"), QStringLiteral("Erreur"));
        EditPas->setText(QString::number(DefaultDuration));
        setTimerInterval(*Timer1, DefaultDuration);
        return;
    }
    qint32 duration = *typed;
    if (duration < ShortestDuration) {
        showErrorBox(QStringLiteral("La durée doit être supérieure à 100 ms !"),
                     QStringLiteral("Erreur"));
        duration = ShortestDuration;
    }
    // The field shows the duration in use in its plain form.
    EditPas->setText(QString::number(duration));
    setTimerInterval(*Timer1, duration);
}
