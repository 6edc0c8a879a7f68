// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "ui/ChannelCaptions.h"
#include "ui/ErrorBoxes.h"
#include "ui/TForm1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

void TForm1::SendOutputs() {
    const OutputValue value = outputValueOfStates(readChannelStates(*this));
    // Shown before the write, so that the field tells what was tried even if the write fails.
    EditValeurHex->setText(outputValueText(value));
    BoardLink1->write(value);
}

void TForm1::ComPort1RxChar(int Count) {
    BoardLink1->readAnswer(Count);
}

void TForm1::connectBoardLink() {
    // Shown from inside the write, before SendOutputs returns; stopping the timer is what ends a
    // continuous playback.
    connect(BoardLink1, &BoardLink::answerMissing, this, [this] {
        Sequencer1->halt();
        showErrorBox(QStringLiteral("Pas de signal de réception !"),
                     QStringLiteral("Erreur RS232"));
        focusStopIfHalted();
    });
    // A wrong answer stops continuous play as a missing one does: a board that answers every
    // frame wrongly would otherwise bury the window under a box per step.
    connect(BoardLink1, &BoardLink::wrongAnswer, this, [this] {
        if (wrongAnswerShown_)
            return;
        const QScopedValueRollback shown(wrongAnswerShown_, true);
        Sequencer1->halt();
        showErrorBox(QStringLiteral("Erreur de transmission !"), QStringLiteral("Erreur 07"));
        focusStopIfHalted();
    });
    connect(BoardLink1, &BoardLink::receiveFailed, this, [this] {
        showErrorBox(QStringLiteral("Erreur de réception !"), QStringLiteral("Erreur 08"));
        // Meant to give the user the panels back during playback; a port that has gone away in
        // the meantime keeps them locked.
        manualPanelGivenBack_ = BoardLink1->isConnected();
        applyControlLocks();
    });
}

void TForm1::focusStopIfHalted() {
    if (Sequencer1->mode() == Sequencer::Mode::Halted && ButtonStop->isEnabled())
        ButtonStop->setFocus(Qt::OtherFocusReason);
}
