// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/SessionOnOwner.h"
#include "session/LineBuffer.h"
#include "session/SessionEngine.h"

#include <QObject>

class QLocalSocket;

// One client of the local door: its connection, its session engine on the board the daemon
// owns. Its lines are read as they come, each bounded, and no faster than they are run. When
// it goes away, its own commands end (a wait, a play it started, which leaves the board on its
// end value), then it deletes itself.
class DoorClient : public QObject {
    Q_OBJECT
public:
    // Takes `socket` over.
    DoorClient(QLocalSocket* socket, BoardOwner& owner, const PeerCredentials& peer,
               QObject* parent = nullptr);

    // Lines a client may send ahead of their answers before its connection is no longer read
    // (the system then holds the rest, and the client waits).
    static constexpr qsizetype MostWaitingLines = 64;
    // Answers not yet taken by the client past which its lines wait: one that sends without
    // reading does not make the daemon keep its answers.
    static constexpr qint64 MostUnreadAnswers = 256 * 1024;

private:
    void readLines();
    void onGone();

    QLocalSocket* socket_;
    SessionOnOwner host_;
    SessionEngine engine_;
    LineBuffer lines_;
    bool gone_ = false;
};
