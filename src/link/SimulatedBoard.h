// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardAnswers.h"
#include "link/BoardLine.h"
#include "link/PortSettings.h"

#include <QByteArray>
#include <QTimer>

#include <chrono>
#include <deque>

// The board simulated inside the program, at the end of a line of its own: no device, no
// hardware. Each byte takes its time on the line at the settings of the opening, so that a frame
// reaches the board, and the board's answer reaches the program, when they would on a real line;
// the lights and the received-bytes event follow as they do for the serial port.
class SimulatedBoard : public BoardLine {
    Q_OBJECT
public:
    // `settings` are read at each opening, as the serial port reads its own.
    explicit SimulatedBoard(const PortSettings& settings, QObject* parent = nullptr);
    // Closes without a signal: the lights may already be gone.
    ~SimulatedBoard() override;

    // Opening fails as the serial port's does for settings no line can do.
    bool Connected() const override { return connected_; }
    qint64 Write(const char* data, qint64 length) override;
    qint64 Read(char* data, qint64 count) override;

    BoardAnswers& board() { return board_; }
    // Bytes of the board's own, outside of any answer (a board starting up, noise on the line):
    // they reach the program after their time on the line.
    void putOnLine(const QByteArray& bytes);

signals:
    // A frame has reached the board.
    void frameReceived(const QByteArray& frame);

private:
    using Clock = std::chrono::steady_clock;
    struct Arrival {
        Clock::time_point due;
        bool atBoard; // else at the program
        QByteArray bytes;
    };

    void open() override;
    void close() override;
    // When bytes handed over now are through: after those before them in the same direction,
    // plus their own time. Moves `lineFree` on to that moment.
    Clock::time_point endOfTransfer(Clock::time_point& lineFree, qsizetype length) const;
    void schedule(Arrival arrival);
    void deliverDue();
    void reachBoard(const QByteArray& bytes);
    void reachProgram(const QByteArray& bytes);
    void armTimer();

    const PortSettings& settings_;
    LineFormat format_;
    BoardAnswers board_;
    bool connected_ = false;
    // When each direction of the line is free again: bytes wait for those before them.
    Clock::time_point toBoardFree_;
    Clock::time_point toProgramFree_;
    std::deque<Arrival> arrivals_; // in the order they fall due
    QByteArray received_;          // at the program, not yet read
    QTimer nextArrival_;
};
