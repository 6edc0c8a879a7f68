// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/BoardSession.h"

#include <QObject>

#include <optional>

// What --verbose says of the wire: every frame as it went out, with its answer, and every wait
// the board profile's dead time made between two of them, on standard error. It listens to the
// session itself, so that a frame the rules put before the asked value (the others of a group
// off) is said, and a value they refused, which never went out, is not.
class WireLog : public QObject {
    Q_OBJECT
public:
    using Clock = BoardSession::Clock;

    enum class Frames {
        Every, // send: each frame has its line
        // play: a step's line says its last frame already; the frames before it and the waits
        Held,
    };

    // Times are said from `origin` (the program's start).
    WireLog(BoardSession& session, Clock::time_point origin, Frames frames);

    // False once standard error could not be written.
    bool written() const { return written_; }

private:
    void frameSent(Clock::time_point at, quint64 id);
    void answerTaken(OutputValue value, Clock::time_point at, Clock::duration delay);
    void say(const QString& line);

    BoardSession& session_;
    Clock::time_point origin_;
    Frames frames_;
    // The answer of the frame before, when the next one is held back after it.
    std::optional<Clock::time_point> lastAnswer_;
    Clock::time_point sentAt_;
    // The session's frame the last one on the wire belonged to, and the hold its plan had made.
    quint64 lastId_ = 0;
    BoardSession::Duration lastHold_{};
    bool written_ = true;
};
