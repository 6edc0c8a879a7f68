#include "core/TimerEnabled.h"
#include "link/BoardLink.h"
#include "ui/ErrorBoxes.h"
#include "ui/SetupDialog.h"
#include "ui/TForm1.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

namespace {

// The window as "Fermeture du port" leaves it, once the port is closed.
void showPortClosed(TForm1& form) {
    form.Button1->setEnabled(true);
    form.Button2->setEnabled(false);
    form.Button9->setEnabled(true);
    form.GroupBoxCommande10voies->setEnabled(false);
    form.GroupBoxSequenceur->setEnabled(false);
    form.setOptionItemIndex(1);
    form.ButtonValidation->setEnabled(true);
    setTimerEnabled(*form.Timer1, false);
}

} // namespace

void TForm1::Button1Click(QObject* /*Sender*/) {
    BoardLink1->open();
    Button1->setEnabled(false);
    Button2->setEnabled(true);
    Button9->setEnabled(false);
    GroupBoxCommande10voies->setEnabled(true);
    GroupBoxSequenceur->setEnabled(true);
    // Whatever a playback had locked when the port was closed, playback starts afresh.
    for (QWidget* control : continuousPlayLocks())
        control->setEnabled(true);
    CurrentStep = 1;
    setTimerEnabled(*Timer1, false);
}

void TForm1::Button2Click(QObject* /*Sender*/) {
    BoardLink1->close();
    showPortClosed(*this);
}

void TForm1::Button9Click(QObject* /*Sender*/) {
    showSetupDialog(BoardLink1->settings(), this);
}

void TForm1::ComPort1Lost(const QString& /*reason*/) {
    // Closed state first, playback included: the box's nested event loop would go on ticking.
    showPortClosed(*this);
    showErrorBox(QStringLiteral("Liaison perdue avec la carte : le port %1 a été fermé.\n"
                                "Vérifiez le câble ou l'adaptateur, puis cliquez sur "
                                "« Ouverture du port ».")
                     .arg(BoardLink1->settings().port),
                 QStringLiteral("Erreur RS232"));
}
