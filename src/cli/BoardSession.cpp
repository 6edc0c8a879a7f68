// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardSession.h"

#include "core/AppError.h"

#include "link/PortErrorText.h"
#include <optional>

BoardSession::BoardSession(BoardLink& link, EventWait& wait) : link_(link), wait_(wait) {
    connect(&link_, &BoardLink::answered, this, [this] {
        answered_ = true;
        answeredAt_ = Clock::now();
    });
    connect(&link_, &BoardLink::wrongAnswer, this, [this](const QByteArray& bytes) {
        wrong_ = true;
        answeredAt_ = Clock::now();
        received_ = bytes;
    });
    // The system's words for a device that went away say nothing more to the user than "lost".
    connect(&link_, &BoardLink::portLost, this, [this] { lost_ = true; });
    connect(&link_, &BoardLink::receiveFailed, this, [this](const QString& reason) {
        lost_ = true;
        failure_ = reason;
    });
}

BoardSession::Outcome BoardSession::exchange(OutputValue value, Clock::duration answerWithin,
                                             Clock::duration lateWindow,
                                             const std::function<bool()>& stop) {
    answered_ = false;
    wrong_ = false;
    if (lost_)
        return Outcome::PortLost; // while waiting for this step
    try {
        link_.write(value);
        writtenAt_ = Clock::now();
    } catch (const AppError& error) {
        if (!error.alreadyShown() && !lost_)
            failure_ = portErrorText(error);
        lost_ = true;
        return Outcome::PortLost;
    }
    const Clock::time_point answerDeadline = writtenAt_ + answerWithin;
    const auto settledOrStopped = [&] { return settled() || stop(); };
    // What came by `deadline`; nothing yet when none of it has.
    const auto outcomeBy = [&](Clock::time_point deadline) -> std::optional<Outcome> {
        wait_.until(deadline, settledOrStopped);
        // On a busy machine the program may be looking only now, long after the answer came:
        // what the system holds is taken before any verdict.
        if (!settled() && link_.isConnected())
            link_.port().takeWaitingBytes();
        if (wrong_)
            return Outcome::WrongAnswer;
        if (answered_)
            return deadline == answerDeadline ? Outcome::Answered : Outcome::LateAnswer;
        if (lost_)
            return Outcome::PortLost;
        return std::nullopt;
    };
    if (const auto outcome = outcomeBy(answerDeadline))
        return *outcome;
    if (stop())
        return Outcome::Stopped;
    return outcomeBy(answerDeadline + lateWindow).value_or(Outcome::NoAnswer);
}

bool BoardSession::waitUntil(Clock::time_point at, const std::function<bool()>& stop) {
    return !wait_.until(at, [&] { return lost_ || stop(); }) && !lost_ && !stop();
}
