// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardSession.h"

#include "core/AppError.h"
#include "link/PortErrorText.h"

BoardSession::BoardSession(BoardLink& link, EventWait& wait) : link_(link), wait_(wait) {
    connect(&link_, &BoardLink::answered, this, [this] { answered_ = true; });
    connect(&link_, &BoardLink::wrongAnswer, this, [this](const QByteArray& bytes) {
        wrong_ = true;
        received_ = bytes;
    });
    // The system's words for a device that went away say nothing more to the user than "lost".
    connect(&link_, &BoardLink::portLost, this, [this] { lost_ = true; });
    connect(&link_, &BoardLink::receiveFailed, this, [this](const QString& reason) {
        lost_ = true;
        failure_ = reason;
    });
}

BoardSession::Outcome BoardSession::exchange(OutputValue value,
                                             EventWait::Clock::time_point answerDeadline) {
    answered_ = false;
    wrong_ = false;
    if (lost_)
        return Outcome::PortLost; // while waiting for this step
    try {
        link_.write(value);
        writtenAt_ = EventWait::Clock::now();
    } catch (const AppError& error) {
        if (!error.alreadyShown() && !lost_)
            failure_ = portErrorText(error);
        lost_ = true;
        return Outcome::PortLost;
    }
    wait_.until(answerDeadline, [this] { return answered_ || wrong_ || lost_; });
    if (wrong_)
        return Outcome::WrongAnswer;
    if (answered_)
        return Outcome::Answered;
    if (lost_)
        return Outcome::PortLost;
    return Outcome::NoAnswer;
}
