// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/ScpiCommand.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <variant>

class ScpiBoard;

// One client of the SCPI door: its lines read as they come (ended by "\n", "\r\n" taken too),
// its requests carried out in their order, each write once the frame of the one before has its
// verdict, so that a query after a write reads what the write left and *OPC? answers "1" once
// the client's last frame is answered. Its own error queue. A client that writes faster than
// the board answers, or never reads its answers, is read no further until it catches up: what
// it costs in memory stays bounded. A client that ends its sending (a shell's pipe closed)
// still gets the answers to what it sent, then the connection closes.
//
// On the socket's descriptor rather than a QTcpSocket, which closes the whole connection when
// the client only ends its sending.
class ScpiConnection : public QObject {
    Q_OBJECT
public:
    // Takes `descriptor`, a connected TCP socket, and closes it when it goes; `identity` is
    // what *IDN? answers.
    ScpiConnection(qintptr descriptor, ScpiBoard& board, const QByteArray& identity,
                   QObject* parent = nullptr);
    ~ScpiConnection() override;

signals:
    // The connection is over (the client gone, or done and answered); it may be deleted.
    void finished();

private:
    // The end of a line: the answers of its queries go out together, separated by ';'.
    struct LineEnd {};
    using Item = std::variant<Scpi::Request, Scpi::Error, LineEnd>;

    // Carries out what is waiting and reads more lines while there is room, until it must wait
    // (a frame's verdict, the client's reading, its next bytes); ends the connection once the
    // client has ended its sending and everything is answered.
    void pump();
    // Takes the next line, or what the socket holds towards it; false when there is nothing.
    bool readSome();
    void takeLine(QByteArrayView text);
    void take(const Item& item);
    void execute(const Scpi::Request& request);
    void write(OutputValue value);
    void answer(const QByteArray& text);
    void sendOut();
    void onFrameSettled(quint64 id, const std::optional<Scpi::Error>& error);
    void end();

    int descriptor_;
    QSocketNotifier readable_;
    QSocketNotifier writable_;
    ScpiBoard& board_;
    QByteArray identity_;
    Scpi::ErrorQueue errors_;
    // Read, not yet taken as lines.
    QByteArray input_;
    // Past MaxLine without its end: what comes until the next "\n" is dropped unread.
    bool discarding_ = false;
    // The client has ended its sending.
    bool inputEnded_ = false;
    std::deque<Item> pending_;
    // The answers of the line being carried out, then what the client has not taken yet.
    QByteArray answers_;
    QByteArray output_;
    // The frame whose verdict the next request waits for; 0: none.
    quint64 awaited_ = 0;
    bool pumping_ = false;
    bool ended_ = false;
};
