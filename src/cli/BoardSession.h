// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/EventWait.h"
#include "core/ChannelStates.h"
#include "link/BoardLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// One frame out and its answer awaited, as the command line needs it: the next frame never goes
// before the board has answered this one, so a missing answer is found at once.
class BoardSession : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Answered, NoAnswer, LateAnswer, WrongAnswer, PortLost, Stopped };
    using Clock = EventWait::Clock;

    BoardSession(BoardLink& link, EventWait& wait);

    // Writes the frame of `value`, then handles events until its answer, `answerWithin` after
    // the frame went out, or until `stop` holds (Stopped: the frame went out, its answer was
    // not awaited). The time counts from the write, so that a program that wrote late does not
    // blame the board for it. An answer the system already holds at the deadline is an answer,
    // however late the program looks at it. When none has come, the line is watched
    // `lateWindow` longer, to tell a board that answers late (LateAnswer, see answerDelay())
    // from one that does not answer at all.
    Outcome exchange(OutputValue value, Clock::duration answerWithin, Clock::duration lateWindow,
                     const std::function<bool()>& stop);

    // Handles events until `at`, or until the port is lost or `stop` holds; true when `at` came.
    bool waitUntil(Clock::time_point at, const std::function<bool()>& stop);
    bool lost() const { return lost_; }

    // What came instead of 'U', after WrongAnswer. After PortLost, the port's error when the
    // device is still there but a write or a read failed (a write time-out, say); empty when
    // the device went away.
    const QByteArray& received() const { return received_; }
    const QString& failure() const { return failure_; }
    // When the last frame had been handed to the system, and how long after it its answer came.
    Clock::time_point writtenAt() const { return writtenAt_; }
    Clock::duration answerDelay() const { return answeredAt_ - writtenAt_; }

private:
    bool settled() const { return answered_ || wrong_ || lost_; }

    BoardLink& link_;
    EventWait& wait_;
    bool answered_ = false;
    bool wrong_ = false;
    bool lost_ = false;
    QByteArray received_;
    QString failure_;
    Clock::time_point writtenAt_;
    Clock::time_point answeredAt_;
};
