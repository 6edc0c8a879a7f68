// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ControlLocks.h"

#include <QObject>
#include <QString>

class BoardLink;
class ComLed;
class QPushButton;
class QWidget;

// The window's top row: the port's buttons and its three lights, and the boxes that tell the
// board link's reports. What a report means for the playback and the panels is said as signals.
// The row has no frame of its own: its controls lie in the window's client area, which owns them
// and the row alike.
class PortRow : public QObject {
    Q_OBJECT
public:
    PortRow(BoardLink& link, QWidget* client);

    // The last of the row's controls in the window's tab order.
    QWidget* lastInTabOrder() const;
    void focusFirstControl();
    void applyLocks(const ControlLocks& locks);

    // The lights follow the line.
    void showPortOpen(bool lit);
    void showSending(bool lit);
    void showReceiving(bool lit);

    // ---- Handlers ----
    void Button1Click();
    void Button2Click();
    void Button9Click();
    // The open port went away (adapter pulled, device gone, write failed).
    void ComPort1Lost(const QString& reason);
    // Shown from inside the write, before it returns.
    void BoardLink1AnswerMissing();
    void BoardLink1WrongAnswer();
    void BoardLink1ReceiveFailed();

signals:
    void portOpened();
    // The user closes the port, still open: the last frames may go out.
    void portClosing();
    // By the user or by a loss of the device; the port is already closed.
    void portClosed();
    // Said before a fault's box: its nested event loop would go on playing.
    void playbackMustHalt();
    // The box of a fault of the board has been answered.
    void boardFaultAnswered();
    // The box of a failed read has been answered.
    void receiveFailureAnswered();

private:
    BoardLink& link_;
    QPushButton* Button9 = nullptr; // "Configuration RS232"
    QPushButton* Button1 = nullptr; // "Ouverture du port"
    QPushButton* Button2 = nullptr; // "Fermeture du port"
    ComLed* ComLed1 = nullptr;      // port open
    ComLed* ComLed2 = nullptr;      // sending
    ComLed* ComLed3 = nullptr;      // receiving
    // "Erreur de transmission !" is on screen: a board that answers every frame wrongly would
    // otherwise stack one box per frame over it.
    bool wrongAnswerShown_ = false;
};
