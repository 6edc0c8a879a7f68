// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PortRow.h"

#include "link/BoardLink.h"
#include "ui/AccessibleNames.h"
#include "ui/ComLed.h"
#include "ui/ErrorBoxes.h"
#include "ui/FaultWords.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/SetupDialog.h"

#include <QPushButton>
#include <QScopedValueRollback>

// Lays out the port's buttons and lights in the client area, and turns clicks and link reports
// into link calls, message boxes and signals. Clicks reach their handlers through runGuarded; the
// handlers for lost ports, missing answers and bad answers are not connected here and are called
// as ordinary methods. For a fault that stops the playback, the order is signal, box, signal,
// because the box runs a nested event loop. The handlers share one flag, which keeps boxes for
// wrong answers from stacking.
PortRow::PortRow(BoardLink& link, QWidget* client) : QObject(client), link_(link) {
    const QFont bold = pixelFont(11, true);
    place(Button9, "Button9", client, 8, 8, 177, 33, QStringLiteral("Configuration RS232"));
    place(Button1, "Button1", client, 192, 8, 113, 33, QStringLiteral("Ouverture du port"));
    place(Button2, "Button2", client, 312, 8, 113, 33, QStringLiteral("Fermeture du port"));
    for (QPushButton* button : {Button9, Button1, Button2})
        button->setFont(bold);

    place(ComLed1, "ComLed1", client, 432, 8, 33, 33, ComLed::Kind::Green);
    place(ComLed2, "ComLed2", client, 464, 8, 33, 33, ComLed::Kind::Yellow);
    place(ComLed3, "ComLed3", client, 496, 8, 33, 33, ComLed::Kind::Yellow);
    nameLight(ComLed1, QStringLiteral("Port ouvert"));
    nameLight(ComLed2, QStringLiteral("Émission"));
    nameLight(ComLed3, QStringLiteral("Réception"));

    // The focus order is Button1, Button2, Button9, although Button9 stands leftmost.
    // focusFirstControl and lastInTabOrder rely on the two ends of this chain and must change with
    // it.
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button9);

    const auto onClick = [this](QPushButton* button, void (PortRow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    onClick(Button1, &PortRow::Button1Click);
    onClick(Button2, &PortRow::Button2Click);
    onClick(Button9, &PortRow::Button9Click);
}

QWidget* PortRow::lastInTabOrder() const {
    return Button9;
}

void PortRow::focusFirstControl() {
    Button1->setFocus();
}

void PortRow::applyLocks(const ControlLocks& locks) {
    Button1->setEnabled(locks.openPort);
    Button2->setEnabled(locks.closePort);
    Button9->setEnabled(locks.setUpPort);
}

void PortRow::showPortOpen(bool lit) {
    ComLed1->setLit(lit);
}

void PortRow::showSending(bool lit) {
    ComLed2->setLit(lit);
}

void PortRow::showReceiving(bool lit) {
    ComLed3->setLit(lit);
}

void PortRow::Button1Click() {
    // If open() throws, portOpened is not emitted.
    link_.open();
    emit portOpened();
}

void PortRow::Button2Click() {
    emit portClosing();
    link_.close();
    emit portClosed();
}

void PortRow::Button9Click() {
    // The row is not a widget, so the dialog takes its parent window from one of the buttons.
    showSetupDialog(link_.settings(), Button9->window());
}

void PortRow::ComPort1Lost(const QString& /*reason*/) {
    // Closed state first, playback included: the box's nested event loop would go on ticking.
    emit portClosed();
    showErrorBox(portLostBoxText(link_.settings().port), QStringLiteral("Erreur RS232"));
}

// Halting is what ends a continuous playback.
void PortRow::BoardLink1AnswerMissing() {
    emit playbackMustHalt();
    showErrorBox(answerMissingText(), QStringLiteral("Erreur RS232"));
    emit boardFaultAnswered();
}

// A wrong answer stops continuous play as a missing one does: a board that answers every frame
// wrongly would otherwise bury the window under a box per step.
void PortRow::BoardLink1WrongAnswer() {
    // The box's event loop can bring in another wrong answer while the first is on screen. That
    // one returns here, before any signal, so one box gives one boardFaultAnswered.
    if (wrongAnswerShown_)
        return;
    // The flag goes back to its former value on every way out, an exception included. It is still
    // set while boardFaultAnswered is emitted below.
    const QScopedValueRollback shown(wrongAnswerShown_, true);
    emit playbackMustHalt();
    showErrorBox(transmissionErrorText(), QStringLiteral("Erreur 07"));
    emit boardFaultAnswered();
}

// Unlike the two handlers above, this one does not ask for the playback to halt, and it reports
// through a signal of its own.
void PortRow::BoardLink1ReceiveFailed() {
    showErrorBox(receptionErrorText(), QStringLiteral("Erreur 08"));
    emit receiveFailureAnswered();
}
