// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/SequencePlay.h"

#include "core/MillisecondsText.h"
#include "link/BoardFaultText.h"

#include <algorithm>

SequencePlay::SequencePlay(BoardSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    connect(&session_, &BoardSession::frameEnded, this, &SequencePlay::onFrameEnded);
    connect(&session_, &BoardSession::portLost, this, &SequencePlay::onPortLost);
    connect(&session_, &BoardSession::frameSent, this,
            [this](OutputValue value, Clock::time_point at, quint64 id) {
                if (phase_ != Phase::Stepping || id != awaited_)
                    return;
                ++ending_.framesSent;
                // A frame held back by the plan is due when the plan has it go: the dead time
                // is no lateness.
                const Duration hold = session_.plannedHold();
                if (wireFrames_++ == 0) {
                    stepBase_ = frame_ == 0 ? at - hold : start_ + request_.schedule.dueOf(frame_);
                    emit stepSent(frame_, value, stepBase_ + hold, at);
                } else {
                    emit heldFrameSent(frame_, value, stepBase_ + hold, at);
                }
            });
    connect(&stepTimer_, &DeadlineTimer::timeout, this, [this] {
        if (phase_ == Phase::LastStep)
            finish(End::Completed);
        else if (phase_ == Phase::Stepping)
            sendStep();
    });
}

QString SequencePlay::frameName(const StepSchedule& schedule, qint64 frame, OutputValue value) {
    return QStringLiteral("la trame du pas %1, passage %2 (valeur %3)")
        .arg(schedule.stepOf(frame))
        .arg(schedule.passOf(frame))
        .arg(outputValueText(value));
}

void SequencePlay::start(Request request) {
    cancel();
    request_ = std::move(request);
    phase_ = Phase::Stepping;
    frame_ = 0;
    step_ = 0;
    pass_ = 0;
    ending_ = Ending{};
    start_ = Clock::now();
    sendStep();
}

void SequencePlay::sendStep() {
    const StepSchedule& schedule = request_.schedule;
    const OutputValue value = request_.steps[std::size_t(schedule.stepOf(frame_) - 1)];
    // Within a step, so that the next step is never held back by this one's answer; the last
    // frame's answer has the whole time-out.
    const bool stepFollows = schedule.endless() || frame_ + 1 < schedule.frameCount();
    const auto stepTime = std::chrono::duration_cast<Duration>(schedule.step());
    const bool cut = stepFollows && stepTime < session_.answerTimeout();
    BoardSession::Frame frame;
    frame.value = value;
    frame.name = frameName(schedule, frame_, value);
    frame.answerWithin = cut ? stepTime : Duration(session_.answerTimeout());
    if (cut)
        frame.awaitedText =
            QStringLiteral("avant le pas suivant (pas de %1 ms)")
                .arg(
                    std::chrono::duration_cast<std::chrono::milliseconds>(schedule.step()).count());
    step_ = schedule.stepOf(frame_);
    pass_ = schedule.passOf(frame_);
    wireFrames_ = 0;
    emit stateChanged();
    awaited_ = session_.nextId();
    session_.send(frame);
}

void SequencePlay::onFrameEnded(const BoardSession::Result& result) {
    // Another user's frame, or one of this play given up.
    if (result.id != awaited_)
        return;
    if (phase_ == Phase::Final) {
        ending_.finalSet = result.outcome == BoardSession::Outcome::Answered;
        ending_.finalFault = result.fault;
        phase_ = Phase::Idle;
        emit ended(ending_);
        return;
    }
    if (phase_ != Phase::Stepping || result.outcome == BoardSession::Outcome::Abandoned)
        return;
    if (result.outcome != BoardSession::Outcome::Answered) {
        finish(End::Fault, result.fault);
        return;
    }
    // Steps are counted from the moment the first frame was handed to the system, so that
    // however long that first write took, step 1 lasts its full time like the others.
    if (frame_ == 0)
        start_ = stepBase_;
    emit stepAnswered(frame_, result.frame.value, result.writtenAt, result.answerDelay);
    if (phase_ != Phase::Stepping)
        return; // stopped from a slot of stepAnswered
    ++frame_;
    const StepSchedule& schedule = request_.schedule;
    // The last step lasts its time too, so that what follows comes after it.
    if (!schedule.endless() && frame_ >= schedule.frameCount())
        phase_ = Phase::LastStep;
    stepTimer_.startAt(start_ + schedule.dueOf(frame_));
}

void SequencePlay::onPortLost() {
    // Between two frames; a frame in flight has had its verdict already.
    if (!isStepping())
        return;
    finish(End::Fault, session_.lostFault(QStringLiteral("pendant le pas %1, passage %2")
                                              .arg(std::max(step_, 1))
                                              .arg(std::max(pass_, 1))));
}

void SequencePlay::cancel() {
    if (isStepping()) {
        stop({}, false);
        return;
    }
    if (phase_ != Phase::Final)
        return;
    // The final value's verdict, given up: ended() is said from there, with the end it had.
    session_.abandon();
    if (phase_ == Phase::Final) { // it was not in flight yet
        session_.dropQueued();
        phase_ = Phase::Idle;
        emit ended(ending_);
    }
}

void SequencePlay::stop(const QString& signalName, bool withFinal) {
    if (!isStepping())
        return;
    finish(signalName.isEmpty() ? End::Stopped : End::Interrupted, std::nullopt, signalName,
           withFinal);
}

void SequencePlay::finish(End end, std::optional<BoardFault> fault, const QString& signalName,
                          bool withFinal) {
    stepTimer_.stop();
    // Given up while still a step: its Abandoned verdict is not the final value's.
    session_.dropQueued();
    session_.abandon();
    phase_ = Phase::Final;
    ending_.end = end;
    ending_.fault = std::move(fault);
    ending_.signalName = signalName;
    if (!withFinal || !request_.finalValue || !session_.isOpen()) {
        phase_ = Phase::Idle;
        emit ended(ending_);
        return;
    }
    awaited_ = session_.nextId();
    session_.send(finalFrame(*request_.finalValue, session_.answerTimeout(), signalName));
}

SequencePlay::Request SequencePlay::requestOf(const PlayRequest& play,
                                              const std::vector<StepTable::Step>& steps,
                                              const BoardProfile& profile) {
    Request request;
    for (const auto& step : steps)
        request.steps.push_back(valueOfStep(step));
    request.schedule = play.schedule(int(steps.size()));
    request.finalValue = play.endValue(profile);
    return request;
}

BoardSession::Frame SequencePlay::finalFrame(OutputValue value,
                                             std::chrono::milliseconds answerTimeout,
                                             const QString& signalName) {
    BoardSession::Frame frame;
    frame.value = value;
    frame.name = QStringLiteral("la valeur finale %1").arg(outputValueText(value));
    if (!signalName.isEmpty()) {
        const auto brief = std::min(FinalAnswerAfterSignal, answerTimeout);
        frame.answerWithin = brief;
        frame.awaitedText =
            QStringLiteral("en %1 (attente écourtée par %2)")
                .arg(millisecondsText(brief, 1, TrailingZeros::Dropped), signalName);
        frame.watchLate = false;
    }
    return frame;
}
