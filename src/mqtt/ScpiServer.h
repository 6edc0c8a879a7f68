// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>

class ScpiBoard;

// A TCP server that hands over each connection's descriptor as it comes.
class ScpiListener : public QTcpServer {
public:
    std::function<void(qintptr)> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
};

// The SCPI door on TCP: each client a connection of its own (ScpiConnection), all on the one
// board. There is no authentication: whoever reaches the port drives the board.
class ScpiServer : public QObject {
    Q_OBJECT
public:
    // Clients at once; one more is closed as it comes, so that a flood of connections cannot
    // take the daemon's descriptors.
    static constexpr int MaxClients = 16;

    // `identity`: what *IDN? answers.
    ScpiServer(ScpiBoard& board, const QByteArray& identity, QObject* parent = nullptr);

    // False, with the system's reason, when the address cannot be listened on.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return server_.serverPort(); }

private:
    void onConnection(qintptr descriptor);

    ScpiBoard& board_;
    QByteArray identity_;
    ScpiListener server_;
    int clients_ = 0;
    bool fullSaid_ = false;
};
