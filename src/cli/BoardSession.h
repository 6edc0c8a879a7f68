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

// One frame out and its answer awaited, as the command line needs it: the next frame never goes
// before the board has answered this one, so a missing answer is found at once.
class BoardSession : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Answered, NoAnswer, WrongAnswer, PortLost };

    BoardSession(BoardLink& link, EventWait& wait);

    // Writes the frame of `value`, then handles events until its answer or the deadline.
    Outcome exchange(OutputValue value, EventWait::Clock::time_point answerDeadline);

    // What came instead of 'U', after WrongAnswer. After PortLost, the port's error when the
    // device is still there but a write or a read failed (a write time-out, say); empty when
    // the device went away.
    const QByteArray& received() const { return received_; }
    const QString& failure() const { return failure_; }
    // When the last frame had been handed to the system.
    EventWait::Clock::time_point writtenAt() const { return writtenAt_; }

private:
    BoardLink& link_;
    EventWait& wait_;
    bool answered_ = false;
    bool wrong_ = false;
    bool lost_ = false;
    QByteArray received_;
    QString failure_;
    EventWait::Clock::time_point writtenAt_;
};
