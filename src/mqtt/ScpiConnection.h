// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/ScpiCommand.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <variant>

class QTcpSocket;
class ScpiBoard;

// One client of the SCPI door: its lines read as they come (ended by "\n", "\r\n" taken too),
// its requests carried out in their order, each write once the frame of the one before has its
// verdict, so that a query after a write reads what the write left and *OPC? answers "1" once
// the client's last frame is answered. Its own error queue. A client that writes faster than
// the board answers, or never reads its answers, is read no further until it catches up: what
// it costs in memory stays bounded.
class ScpiConnection : public QObject {
    Q_OBJECT
public:
    // Takes `socket`, connected; `identity` is what *IDN? answers.
    ScpiConnection(QTcpSocket* socket, ScpiBoard& board, const QByteArray& identity,
                   QObject* parent = nullptr);

signals:
    // The client went away; the connection may be deleted.
    void finished();

private:
    // The end of a line: the answers of its queries go out together, separated by ';'.
    struct LineEnd {};
    using Item = std::variant<Scpi::Request, Scpi::Error, LineEnd>;

    // Carries out what is waiting and reads more lines while there is room, until it must wait
    // (a frame's verdict, the client's reading, its next bytes).
    void pump();
    // Takes what the socket holds of the next line; false when it holds nothing.
    bool readSome();
    void take(const Item& item);
    void execute(const Scpi::Request& request);
    void write(OutputValue value);
    void answer(const QByteArray& text);
    void onFrameSettled(quint64 id, const std::optional<Scpi::Error>& error);

    QTcpSocket* socket_;
    ScpiBoard& board_;
    QByteArray identity_;
    Scpi::ErrorQueue errors_;
    QByteArray line_;
    // Past MaxLine without its end: what comes until the next "\n" is dropped unread.
    bool discarding_ = false;
    std::deque<Item> pending_;
    // The answers of the line being carried out.
    QByteArray answers_;
    // The frame whose verdict the next request waits for; 0: none.
    quint64 awaited_ = 0;
    bool pumping_ = false;
    bool gone_ = false;
};
