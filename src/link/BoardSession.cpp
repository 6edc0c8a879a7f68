// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/BoardSession.h"

#include "core/AppError.h"
#include "core/MillisecondsText.h"
#include "link/BoardFaultText.h"
#include "link/PortFailureText.h"
#include "link/PortList.h"
#include "link/SystemErrorText.h"

#include <algorithm>
#include <bit>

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
    // The guard writes when nothing awaits an answer: between the frames of one command, or a
    // turn-off of its own while the session is idle.
    guarded_.setLine({[this] { return wait_ == Wait::None && link_.isConnected(); },
                      [this](OutputValue value) { writeGuarded(value); }});
    connect(&guarded_, &GuardedOutput::frameDue, this,
            [this](const OutputGuard::DueFrame& frame) { due_ = frame; });
    connect(&guarded_, &GuardedOutput::turnedOff, this, &BoardSession::outputTurnedOff);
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
    guarded_.forgetBoard();
    emit opened();
    if (const auto start = profile().startValue)
        send({*start, QStringLiteral("la valeur de départ %1").arg(outputValueText(*start))});
    return std::nullopt;
}

void BoardSession::close() {
    queue_.clear();
    abandon();
    if (link_.isConnected())
        link_.close();
    guarded_.forgetBoard();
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
    if (inFlight_)
        return;
    // An output due to be turned off goes before anything queued.
    if (link_.isConnected()) {
        guarded_.pump();
        if (inFlight_)
            return;
    }
    if (queue_.empty())
        return;
    auto [id, frame] = std::move(queue_.front());
    queue_.pop_front();
    if (!link_.isConnected()) {
        inFlight_ = frame;
        inFlightId_ = id;
        settle(Outcome::PortLost, lostFault(QStringLiteral("avant ") + frame.name));
        return;
    }
    // Without a profile, the plan is the frame's value alone, at once.
    const FramePlan plan = guarded_.plan(frame.value, frame.command);
    inFlight_ = frame;
    inFlightId_ = id;
    if (plan.refused()) {
        settle(Outcome::Refused, BoardFault{BoardFault::Kind::Refused, plan.refusal});
        return;
    }
    guarded_.follow(plan);
}

void BoardSession::writeGuarded(OutputValue value) {
    if (!inFlight_) {
        // A turn-off of the session's own, with a verdict nobody waits for but a record.
        Frame frame(value,
                    QStringLiteral("l'extinction de %1 (valeur %2)")
                        .arg(profile().channelLabel(std::countr_zero(unsigned(due_.channels)) + 1),
                             outputValueText(value)));
        frame.answerWithin = answerTimeout_;
        inFlight_ = frame;
        inFlightId_ = ++lastId_;
        plannedHold_ = {};
    } else {
        plannedHold_ = guarded_.plannedHold().value_or(Duration{});
    }
    writeWire(value);
}

void BoardSession::writeWire(OutputValue value) {
    const quint64 id = inFlightId_;
    const Duration answerWithin = inFlight_->answerWithin;
    wait_ = Wait::Answer;
    wireValue_ = value;
    try {
        link_.write(value);
    } catch (const AppError& error) {
        // A device that went away has been said by portLost, which gave this frame its verdict.
        if (error.alreadyShown() || !inFlight_)
            return;
        failureCause_ = systemErrorText(error.systemError());
        onPortLost();
        return;
    }
    writtenAt_ = Clock::now();
    emit frameSent(value, writtenAt_, id);
    if (inFlight_ && wait_ == Wait::Answer)
        deadline_.startAt(writtenAt_ + answerWithin);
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
    // What was left of the frame's plan is given up with it.
    guarded_.dropPlan();
    wait_ = Wait::None;
    if (outcome == Outcome::Answered || outcome == Outcome::LateAnswer) {
        result.answerDelay = answeredAt_ - writtenAt_;
        // Under the rules, what went out last may differ from what was asked (a user's
        // command in a group, an output withdrawn for its maximum).
        result.frame.value = wireValue_;
        confirmed_ = result.frame.value;
        guarded_.frameAnswered();
        emit answerTaken(result.frame.value, answeredAt_, result.answerDelay);
    }
    emit frameEnded(result);
    sendNext();
}

void BoardSession::onAnswered() {
    if (!inFlight_ || wait_ == Wait::None)
        return; // an answer to a frame given up
    answeredAt_ = Clock::now();
    if (wait_ == Wait::Answer && guarded_.following()) {
        // A frame of the plan, not its last: the next goes out when due.
        deadline_.stop();
        wait_ = Wait::None;
        confirmed_ = wireValue_;
        // The board switched by its answer at the latest: the dead time counts from here.
        guarded_.frameAnswered();
        emit answerTaken(*confirmed_, answeredAt_, answeredAt_ - writtenAt_);
        guarded_.pump();
        return;
    }
    if (wait_ == Wait::Answer) {
        settle(Outcome::Answered);
        return;
    }
    const Frame& frame = *inFlight_;
    settle(Outcome::LateAnswer,
           BoardFault{
               BoardFault::Kind::LateAnswer,
               lateAnswerText(frame.name,
                              millisecondsText(answeredAt_ - writtenAt_, 1, TrailingZeros::Dropped),
                              millisecondsText(frame.answerWithin, 1, TrailingZeros::Dropped))});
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
    const Clock::time_point judged = writtenAt_;
    lookAtTheLine();
    // The answer was there: settled, and the next frame may have gone out since, on its own time.
    if (!inFlight_ || wait_ != Wait::Answer || writtenAt_ != judged)
        return;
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
    // The wait as it was: the answer's time, and the watch for a late one after it.
    const Duration waited =
        wait_ == Wait::LateAnswer ? lateDeadline_.due() - writtenAt_ : inFlight_->answerWithin;
    wait_ = Wait::LateAnswer;
    const Clock::time_point judged = writtenAt_;
    lookAtTheLine();
    if (!inFlight_ || writtenAt_ != judged)
        return; // settled by the answer that was there; a newer frame is not judged here
    const Frame& frame = *inFlight_;
    const QString awaited =
        frame.awaitedText.isEmpty()
            ? QStringLiteral("en ") + millisecondsText(waited, 1, TrailingZeros::Dropped)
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
    guarded_.forgetBoard();
    queue_.clear();
    if (inFlight_) {
        const QString when = QStringLiteral("à ") + inFlight_->name;
        settle(Outcome::PortLost, lostFault(when));
    }
    emit portLost(lostFault(QString()));
}
