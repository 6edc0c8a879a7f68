// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "ui/ComLed.h"
#include "ui/ErrorBoxes.h"
#include "ui/FormLook.h"
#include "ui/Placement.h"
#include "ui/SetupDialog.h"
#include "ui/TForm1.h"

#include <QPushButton>
#include <QScopedValueRollback>

void TForm1::createTopRow(QWidget* client) {
    const QFont bold = pixelFont(11, true);
    place(Button9, "Button9", client, 8, 8, 177, 33, QStringLiteral("Configuration RS232"));
    place(Button1, "Button1", client, 192, 8, 113, 33, QStringLiteral("Ouverture du port"));
    place(Button2, "Button2", client, 312, 8, 113, 33, QStringLiteral("Fermeture du port"));
    for (QPushButton* button : {Button9, Button1, Button2})
        button->setFont(bold);

    place(ComLed1, "ComLed1", client, 432, 8, 33, 33, ComLed::Kind::Green);
    place(ComLed2, "ComLed2", client, 464, 8, 33, 33, ComLed::Kind::Yellow);
    place(ComLed3, "ComLed3", client, 496, 8, 33, 33, ComLed::Kind::Yellow);
}

void TForm1::Button1Click() {
    BoardLink1->open();
    // Whatever a playback had locked when the port was closed, playback starts afresh.
    manualPanelGivenBack_ = false;
    Sequencer1->stop();
    applyControlLocks();
}

void TForm1::Button2Click() {
    BoardLink1->close();
    showPortClosed();
}

void TForm1::Button9Click() {
    showSetupDialog(BoardLink1->settings(), this);
}

void TForm1::showPortClosed() {
    // Playback first: a box's nested event loop would go on ticking.
    Sequencer1->halt();
    applyControlLocks();
    setOptionItemIndex(1);
    ButtonValidation->setEnabled(true);
}

void TForm1::ComPort1Lost(const QString& /*reason*/) {
    // Closed state first, playback included: the box's nested event loop would go on ticking.
    manualPanelGivenBack_ = false;
    showPortClosed();
    showErrorBox(QStringLiteral("Liaison perdue avec la carte : le port %1 a été fermé.\n"
                                "Vérifiez le câble ou l'adaptateur, puis cliquez sur "
                                "« Ouverture du port ».")
                     .arg(BoardLink1->settings().port),
                 QStringLiteral("Erreur RS232"));
}

void TForm1::ComPort1RxChar(int Count) {
    BoardLink1->readAnswer(Count);
}

// Shown from inside the write, before SendOutputs returns; stopping the timer is what ends a
// continuous playback.
void TForm1::BoardLink1AnswerMissing() {
    Sequencer1->halt();
    showErrorBox(QStringLiteral("Pas de signal de réception !"), QStringLiteral("Erreur RS232"));
    focusStopIfHalted();
}

// A wrong answer stops continuous play as a missing one does: a board that answers every frame
// wrongly would otherwise bury the window under a box per step.
void TForm1::BoardLink1WrongAnswer() {
    if (wrongAnswerShown_)
        return;
    const QScopedValueRollback shown(wrongAnswerShown_, true);
    Sequencer1->halt();
    showErrorBox(QStringLiteral("Erreur de transmission !"), QStringLiteral("Erreur 07"));
    focusStopIfHalted();
}

void TForm1::focusStopIfHalted() {
    if (Sequencer1->mode() == Sequencer::Mode::Halted && ButtonStop->isEnabled())
        ButtonStop->setFocus(Qt::OtherFocusReason);
}

void TForm1::BoardLink1ReceiveFailed() {
    showErrorBox(QStringLiteral("Erreur de réception !"), QStringLiteral("Erreur 08"));
    // Meant to give the user the panels back during playback; a port that has gone away in the
    // meantime keeps them locked.
    manualPanelGivenBack_ = BoardLink1->isConnected();
    applyControlLocks();
}
