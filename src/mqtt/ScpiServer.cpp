// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/ScpiServer.h"

#include "mqtt/Log.h"
#include "mqtt/ScpiConnection.h"

#include <QTcpSocket>

#include <utility>

ScpiServer::ScpiServer(ScpiBoard& board, const QByteArray& identity, QObject* parent)
    : QObject(parent), board_(board), identity_(identity) {
    connect(&server_, &QTcpServer::newConnection, this, &ScpiServer::onNewConnection);
}

bool ScpiServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (server_.listen(address, port))
        return true;
    *error = server_.errorString();
    return false;
}

void ScpiServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        const QString peer =
            QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        if (clients_ >= MaxClients) {
            // Said once until a place is free again, so that a flood does not fill the log.
            if (!std::exchange(fullSaid_, true))
                Log::warning(QStringLiteral("SCPI : client %1 refusé, déjà %2 clients")
                                 .arg(peer)
                                 .arg(MaxClients));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++clients_;
        Log::debug(QStringLiteral("SCPI : client %1 connecté").arg(peer));
        auto* connection = new ScpiConnection(socket, board_, identity_, this);
        connect(connection, &ScpiConnection::finished, this, [this, connection, peer] {
            Log::debug(QStringLiteral("SCPI : client %1 parti").arg(peer));
            --clients_;
            fullSaid_ = false;
            connection->deleteLater();
        });
    }
}
