// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/DurationText.h"
#include "core/Sequencer.h"
#include "ui/ErrorBoxes.h"
#include "ui/HandlerGuard.h"
#include "ui/TForm1.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr qint32 ShortestDuration = 100;

// The grid's columns run from Voie 10 (column 1) down to Voie 1 (column 10).
void copyStepToOutputs(TForm1& f, int step) {
    const StepTable& table = f.Sequencer1->table();
    for (int col = 1; col <= TForm1::ChannelCount; ++col)
        f.channelLabel(TForm1::ChannelCount + 1 - col)->setText(table.cell(col, step));
}

} // namespace

void TForm1::connectSequencer() {
    connect(Sequencer1, &Sequencer::stepDue, this,
            guarded([this](int number, OutputValue) { outputStep(number); }));
    connect(Sequencer1, &Sequencer::sequenceEnded, this, [] {
        showErrorBox(QStringLiteral("Fin de séquence !"), QStringLiteral("Avertissement"));
    });
    connect(Sequencer1, &Sequencer::modeChanged, this, [this](Sequencer::Mode mode) {
        if (mode != Sequencer::Mode::Halted)
            manualPanelGivenBack_ = false;
        applyControlLocks();
    });
}

void TForm1::outputStep(int number) {
    // Step by step, the step number is shown before the frame goes out; in continuous play, once
    // it has gone.
    const bool stepByStep = Sequencer1->mode() == Sequencer::Mode::StepByStep;
    copyStepToOutputs(*this, number);
    if (stepByStep)
        EditPasnumero->setText(QString::number(number));
    RefreshNewValue();
    try {
        SendOutputs();
    } catch (...) {
        // A frame that could not be written ends a continuous playback: no further tick comes.
        Sequencer1->abortStep();
        throw;
    }
    if (!stepByStep)
        EditPasnumero->setText(QString::number(number));
}

void TForm1::ButtonLectureClick() {
    Sequencer1->startContinuous();
}

void TForm1::Timer1Timer() {
    Sequencer1->tick();
}

void TForm1::ButtonpasapasClick() {
    Sequencer1->playNextStep();
}

void TForm1::ButtonStopClick() {
    Sequencer1->stop();
    // Whichever mode ran, and whatever a receive failure gave back.
    manualPanelGivenBack_ = false;
    applyControlLocks();
}

void TForm1::ButtonValidationDureeClick() {
    const std::optional<qint32> typed = durationFromText(EditPas->text());
    if (!typed) {
        showErrorBox(QStringLiteral("Valeur non valide !"), QStringLiteral("Erreur"));
        EditPas->setText(QString::number(Sequencer::DefaultStepDuration));
        Sequencer1->setStepDuration(Sequencer::DefaultStepDuration);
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
    Sequencer1->setStepDuration(duration);
}
