// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/ScpiServer.h"

#include "mqtt/Log.h"
#include "mqtt/ScpiConnection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {

// Turns each descriptor the listener accepts into a ScpiConnection, or closes it at once when
// MaxClients are already there. The listener reaches onConnection() through the callback set in
// the constructor, which must be in place before listen() lets clients in. The count goes up there
// and comes down when the connection emits finished(), which also lets the next refusal be logged
// again.
QString peerOf(qintptr descriptor) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return QStringLiteral("?");
    const QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
    const quint16 port = ntohs(address.ss_family == AF_INET6
                                   ? reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port
                                   : reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return QStringLiteral("%1:%2").arg(host.toString()).arg(port);
}

} // namespace

ScpiServer::ScpiServer(ScpiBoard& board, const QByteArray& identity, QObject* parent)
    : QObject(parent), board_(board), identity_(identity) {
    server_.accepted = [this](qintptr descriptor) { onConnection(descriptor); };
}

bool ScpiServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (server_.listen(address, port))
        return true;
    *error = server_.errorString();
    return false;
}

void ScpiServer::onConnection(qintptr descriptor) {
    // Read while the socket is still open: the text is captured by value below, for the message
    // logged once the client has left.
    const QString peer = peerOf(descriptor);
    // With 16 clients counted the 17th is refused, and its descriptor, which no connection has
    // taken over, must be closed here.
    if (clients_ >= MaxClients) {
        // Said once until a place is free again, so that a flood does not fill the log.
        if (!std::exchange(fullSaid_, true))
            Log::warning(QStringLiteral("SCPI : client %1 refusé, déjà %2 clients")
                             .arg(peer)
                             .arg(MaxClients));
        ::close(int(descriptor));
        return;
    }
    ++clients_;
    Log::debug(QStringLiteral("SCPI : client %1 connecté").arg(peer));
    auto* connection = new ScpiConnection(descriptor, board_, identity_, this);
    // Each connection must emit finished() once: a second time would free a place that is still
    // held, and none would keep it taken.
    connect(connection, &ScpiConnection::finished, this, [this, connection, peer] {
        Log::debug(QStringLiteral("SCPI : client %1 parti").arg(peer));
        --clients_;
        fullSaid_ = false;
        // Deferred, since the connection is still running the code that emitted the signal.
        connection->deleteLater();
    });
}
