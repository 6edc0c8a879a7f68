// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/DoorClient.h"

#include "mqtt/Log.h"

#include <QLocalSocket>

// Carries one local client's bytes from the socket through the line buffer to the session engine,
// and the engine's replies back as lines. New bytes, sent answers and a settled engine all lead
// back to readLines(), which checks its limits afresh. Deletion waits for a busy engine to settle.
DoorClient::DoorClient(QLocalSocket* socket, BoardOwner& owner, const PeerCredentials& peer,
                       QObject* parent)
    : QObject(parent), socket_(socket), host_(owner, peer), engine_(host_) {
    socket_->setParent(this);
    // What is not read stays with the system: a client cannot make the daemon keep more.
    socket_->setReadBufferSize(64 * 1024);
    connect(&engine_, &SessionEngine::replied, this, [this](const QByteArray& line) {
        if (!gone_)
            socket_->write(line + '\n');
    });
    connect(&engine_, &SessionEngine::settled, this, [this] {
        if (gone_) {
            deleteLater();
            return;
        }
        if (engine_.hasEnded()) {
            // quit: the answer goes out, then the connection closes.
            socket_->disconnectFromServer();
            return;
        }
        readLines();
    });
    connect(socket_, &QLocalSocket::readyRead, this, &DoorClient::readLines);
    connect(socket_, &QLocalSocket::bytesWritten, this, &DoorClient::readLines);
    connect(socket_, &QLocalSocket::disconnected, this, &DoorClient::onGone);
    Log::debug(QStringLiteral("porte locale : %1 connecté").arg(host_.name()));
    // Bytes that arrived before readyRead was connected raise no new signal, so they are read now.
    readLines();
}

void DoorClient::readLines() {
    while (!gone_ && engine_.waiting() < MostWaitingLines &&
           socket_->bytesToWrite() < MostUnreadAnswers) {
        // Lines already buffered are used up before more bytes are read from the socket.
        if (const auto line = lines_.take()) {
            engine_.take(*line);
            continue;
        }
        if (socket_->bytesAvailable() == 0)
            break;
        lines_.append(socket_->read(16 * 1024));
    }
}

void DoorClient::onGone() {
    if (gone_)
        return;
    // Set before drop(), so that a reply raised from then on is not written to the closed socket.
    gone_ = true;
    Log::debug(QStringLiteral("porte locale : %1 parti").arg(host_.name()));
    const QString cut = engine_.drop();
    if (!cut.isEmpty())
        Log::info(QStringLiteral("porte locale : « %1 » de %2 arrêté, le client étant parti")
                      .arg(cut, host_.name()));
    // A busy engine is still at work: its settled signal does the deletion later.
    if (!engine_.isBusy())
        deleteLater();
}
