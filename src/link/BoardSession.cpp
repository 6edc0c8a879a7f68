// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/BoardSession.h"

#include "core/AppError.h"
#include "link/BoardFaultText.h"
#include "link/PortFailureText.h"
#include "link/PortList.h"
#include "link/SystemErrorText.h"

#include <algorithm>

namespace {

// How long the line is watched past the wait for an answer that comes late: the answer's
// time-out, within these bounds.
constexpr std::chrono::milliseconds ShortestLateWindow{500};
constexpr std::chrono::milliseconds LongestLateWindow{1000};

} // namespace

BoardSession::BoardSession(QObject* parent) : QObject(parent) {
    connect(&link_, &BoardLink::answered, this, &BoardSession::onAnswered);
    connect(&link_, &BoardLink::wrongAnswer, this, &BoardSession::onWrongAnswer);
    connect(&link_, &BoardLink::portLost, this, &BoardSession::onPortLost);
    connect(&link_, &BoardLink::readFailed, this, &BoardSession::onReadFailed);
    // A missing answer is this session's own verdict, given at the frame's deadline; the
    // link's count of answers owed only matters to a program that writes without waiting.
    connect(&deadline_, &DeadlineTimer::timeout, this, &BoardSession::onDeadline);
    connect(&lateDeadline_, &DeadlineTimer::timeout, this, &BoardSession::onLateDeadline);
}

std::optional<BoardFault> BoardSession::open() {
    if (link_.isConnected())
        return std::nullopt;
    try {
        link_.open();
    } catch (const AppError& error) {
        return BoardFault{BoardFault::Kind::PortUnopened, openFailureText(settings(), error)};
    }
    failureCause_.clear();
    lossSaid_ = false;
    emit opened();
    return std::nullopt;
}

void BoardSession::close() {
    queue_.clear();
    abandon();
    if (link_.isConnected())
        link_.close();
}

quint64 BoardSession::send(Frame frame) {
    if (frame.answerWithin <= Duration::zero())
        frame.answerWithin = answerTimeout_;
    const quint64 id = ++lastId_;
    queue_.emplace_back(id, std::move(frame));
    sendNext();
    return id;
}

void BoardSession::dropQueued() {
    queue_.clear();
}

void BoardSession::abandon() {
    if (inFlight_)
        settle(Outcome::Abandoned);
}

BoardFault BoardSession::lostFault(const QString& when) const {
    return {BoardFault::Kind::PortLost, failureCause_.isEmpty()
                                            ? portLostText(settings().port, when)
                                            : portFailedText(settings().port, when, failureCause_)};
}

void BoardSession::sendNext() {
    if (inFlight_ || queue_.empty())
        return;
    auto [id, frame] = std::move(queue_.front());
    queue_.pop_front();
    if (!link_.isConnected()) {
        inFlight_ = frame;
        inFlightId_ = id;
        settle(Outcome::PortLost, lostFault(QStringLiteral("avant ") + frame.name));
        return;
    }
    writeFrame(id, frame);
}

void BoardSession::writeFrame(quint64 id, const Frame& frame) {
    inFlight_ = frame;
    inFlightId_ = id;
    wait_ = Wait::Answer;
    try {
        link_.write(frame.value);
    } catch (const AppError& error) {
        // A device that went away has been said by portLost, which gave this frame its verdict.
        if (error.alreadyShown() || !inFlight_)
            return;
        failureCause_ = systemErrorText(error.systemError());
        onPortLost();
        return;
    }
    writtenAt_ = Clock::now();
    emit frameSent(frame.value, writtenAt_, id);
    if (inFlight_ && wait_ == Wait::Answer)
        deadline_.startAt(writtenAt_ + frame.answerWithin);
}

void BoardSession::settle(Outcome outcome, std::optional<BoardFault> fault) {
    deadline_.stop();
    lateDeadline_.stop();
    Result result;
    result.id = inFlightId_;
    result.frame = std::move(*inFlight_);
    result.outcome = outcome;
    result.writtenAt = writtenAt_;
    result.fault = std::move(fault);
    inFlight_.reset();
    wait_ = Wait::None;
    if (outcome == Outcome::Answered || outcome == Outcome::LateAnswer) {
        result.answerDelay = answeredAt_ - writtenAt_;
        confirmed_ = result.frame.value;
        emit answerTaken(result.frame.value, answeredAt_, result.answerDelay);
    }
    emit frameEnded(result);
    sendNext();
}

void BoardSession::onAnswered() {
    if (!inFlight_ || wait_ == Wait::None)
        return; // an answer to a frame given up
    answeredAt_ = Clock::now();
    if (wait_ == Wait::Answer) {
        settle(Outcome::Answered);
        return;
    }
    const Frame& frame = *inFlight_;
    settle(Outcome::LateAnswer,
           BoardFault{BoardFault::Kind::LateAnswer,
                      lateAnswerText(frame.name, roundedMsText(answeredAt_ - writtenAt_),
                                     roundedMsText(frame.answerWithin))});
}

void BoardSession::onWrongAnswer(const QByteArray& bytes) {
    if (!inFlight_ || wait_ == Wait::None)
        return;
    answeredAt_ = Clock::now();
    settle(Outcome::WrongAnswer, BoardFault{BoardFault::Kind::WrongAnswer,
                                            wrongAnswerText(bytes, inFlight_->name, settings())});
}

void BoardSession::lookAtTheLine() {
    if (link_.isConnected() && !link_.isSimulation())
        link_.port().takeWaitingBytes();
}

void BoardSession::onDeadline() {
    if (!inFlight_ || wait_ != Wait::Answer)
        return;
    lookAtTheLine();
    if (!inFlight_ || wait_ != Wait::Answer)
        return; // the answer was there: settled
    if (inFlight_->watchLate) {
        wait_ = Wait::LateAnswer;
        lateDeadline_.startAt(deadline_.due() + std::clamp<Duration>(answerTimeout_,
                                                                     ShortestLateWindow,
                                                                     LongestLateWindow));
        return;
    }
    onLateDeadline();
}

void BoardSession::onLateDeadline() {
    if (!inFlight_ || wait_ == Wait::None)
        return;
    wait_ = Wait::LateAnswer;
    lookAtTheLine();
    if (!inFlight_)
        return;
    const Frame& frame = *inFlight_;
    const QString awaited = frame.awaitedText.isEmpty()
                                ? QStringLiteral("en ") + roundedMsText(frame.answerWithin)
                                : frame.awaitedText;
    settle(Outcome::NoAnswer,
           BoardFault{BoardFault::Kind::NoAnswer, noAnswerText(frame.name, awaited, settings())});
}

void BoardSession::onReadFailed(int systemError) {
    failureCause_ =
        systemError > 0 ? systemErrorText(systemError) : QStringLiteral("erreur de lecture");
    onPortLost();
}

void BoardSession::onPortLost() {
    if (lossSaid_)
        return;
    lossSaid_ = true;
    // A failed read or write leaves the device open; it is closed like a lost one, so that
    // nothing more goes out on a line in an unknown state.
    if (link_.isConnected())
        link_.close();
    queue_.clear();
    if (inFlight_) {
        const QString when = QStringLiteral("à ") + inFlight_->name;
        settle(Outcome::PortLost, lostFault(when));
    }
    emit portLost(lostFault(QString()));
}
