// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/BoardLink.h"
#include "ui/ComLed.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/TForm1.h"

#include <QPushButton>

// Builds the window's top row of three port buttons and three lights, and wires them to the board
// link. Clicks go to the window's handlers, received bytes and a lost port reach it through
// guarded ones, and the link drives the lights directly. Creation has to come first, since the
// connections use the widgets that it makes.
void TForm1::createTopRow(QWidget* client) {
    const QFont bold = pixelFont(11, true);
    place(Button9, "Button9", client, 8, 8, 177, 33, QStringLiteral("Configuration RS232"));
    place(Button1, "Button1", client, 192, 8, 113, 33, QStringLiteral("Ouverture du port"));
    place(Button2, "Button2", client, 312, 8, 113, 33, QStringLiteral("Fermeture du port"));
    for (QPushButton* button : {Button9, Button1, Button2})
        button->setFont(bold);
    // No port is open yet when the row is built, so there is nothing to close.
    Button2->setEnabled(false);

    place(ComLed1, "ComLed1", client, 432, 8, 33, 33, ComLed::Kind::Green);
    place(ComLed2, "ComLed2", client, 464, 8, 33, 33, ComLed::Kind::Yellow);
    place(ComLed3, "ComLed3", client, 496, 8, 33, 33, ComLed::Kind::Yellow);
}

void TForm1::connectTopRow() {
    onClick(Button1, &TForm1::Button1Click);
    onClick(Button2, &TForm1::Button2Click);
    onClick(Button9, &TForm1::Button9Click);
    // The receive event runs through the window's handler, under the guard like every event.
    disconnect(BoardLink1, &BoardLink::bytesWaiting, BoardLink1, nullptr);
    // The disconnect above drops only the link's own slots on this signal; left in place, they
    // would run beside this handler for the same bytes.
    connect(BoardLink1, &BoardLink::bytesWaiting, this,
            guarded([this](int count) { ComPort1RxChar(count); }));
    connect(BoardLink1, &BoardLink::portLost, this,
            guarded([this](const QString& reason) { ComPort1Lost(reason); }));
    // Both signals share one slot, which reads the link's state afresh.
    connect(BoardLink1, &BoardLink::opened, this, &TForm1::showLineInTitle);
    connect(BoardLink1, &BoardLink::closed, this, &TForm1::showLineInTitle);
    connect(BoardLink1, &BoardLink::connLightChanged, ComLed1, &ComLed::setLit);
    connect(BoardLink1, &BoardLink::txLightChanged, ComLed2, &ComLed::setLit);
    connect(BoardLink1, &BoardLink::rxLightChanged, ComLed3, &ComLed::setLit);
    connectBoardLink();
}

// Rebuilds the whole title from caption(), so the suffix never piles up over repeated openings and
// goes once the port is closed.
void TForm1::showLineInTitle() {
    const bool simulation = BoardLink1->isConnected() && BoardLink1->isSimulation();
    setWindowTitle(caption() + (simulation ? QStringLiteral(" (simulation)") : QString()));
}
