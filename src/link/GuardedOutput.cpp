// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/GuardedOutput.h"

#include <QScopedValueRollback>

#include <algorithm>

GuardedOutput::GuardedOutput(QObject* parent) : QObject(parent) {
    connect(&timer_, &DeadlineTimer::timeout, this, &GuardedOutput::pump);
}

void GuardedOutput::setProfile(BoardProfile profile) {
    timer_.stop();
    planHolds_.clear();
    plannedHold_ = OutputGuard::Clock::duration{};
    guard_ = OutputGuard(std::move(profile));
}

void GuardedOutput::follow(const FramePlan& plan) {
    guard_.follow(plan);
    planHolds_.clear();
    nextHold_ = 0;
    OutputGuard::Clock::duration hold{};
    for (const PlannedFrame& planned : plan.frames) {
        if (planned.delayBefore > std::chrono::milliseconds::zero())
            hold += planned.delayBefore + HeldFrameMargin;
        planHolds_.push_back(hold);
    }
    pump();
}

QString GuardedOutput::command(OutputValue value, OutputGuard::Command kind) {
    const FramePlan frames = guard_.plan(value, kind);
    if (!frames.refused())
        follow(frames);
    return frames.refusal;
}

bool GuardedOutput::sendStart() {
    const auto frames = guard_.startPlan();
    if (frames)
        follow(*frames);
    return frames.has_value();
}

bool GuardedOutput::sendSafe(std::optional<OutputValue> override) {
    const auto frames = guard_.safePlan(override);
    if (frames)
        follow(*frames);
    return frames.has_value();
}

void GuardedOutput::forgetBoard() {
    timer_.stop();
    guard_.forgetBoard();
}

void GuardedOutput::pump() {
    // A write may end in a lost port whose handlers ask again: the loop below goes on instead.
    if (pumping_)
        return;
    // A write that throws leaves the loop, not the guard stuck in it.
    const QScopedValueRollback pumping(pumping_, true);
    bool givenUp = false;
    while (const auto due = guard_.nextFrame()) {
        const bool command = due->reason == OutputGuard::DueFrame::Reason::Command;
        const bool held = command && guard_.nextIsHeld();
        const auto at = held ? due->at + HeldFrameMargin : due->at;
        if (at > OutputGuard::Clock::now()) {
            timer_.startAt(at);
            break;
        }
        if (!line_.write || !line_.ready())
            break; // the writer calls pump() again once the line takes a frame
        if (held && line_.unanswered && line_.unanswered()) {
            // The gap is counted from the board's answer to the frame before: without it, the
            // board may still hold what that frame was to turn off.
            const auto giveUpAt = lastWrittenAt_ + line_.answerWait;
            if (giveUpAt > OutputGuard::Clock::now()) {
                timer_.startAt(giveUpAt);
                break;
            }
            guard_.follow(FramePlan{});
            givenUp = true;
            continue; // a turn-off may still be due
        }
        if (command && !planHolds_.empty())
            plannedHold_ = planHolds_[std::min(nextHold_++, planHolds_.size() - 1)];
        else
            plannedHold_ = command ? std::optional(OutputGuard::Clock::duration{}) : std::nullopt;
        emit frameDue(*due);
        line_.write(due->value);
        lastWrittenAt_ = OutputGuard::Clock::now();
        // Taken as sent once written, so that the dead time counts from the frame on the line
        // (a write that fails throws, or loses the port, which forgets the board).
        guard_.frameSent(*due);
        if (due->reason == OutputGuard::DueFrame::Reason::MaxOnTime)
            emit turnedOff(due->channels, guard_.turnOffText(due->channels));
    }
    if (givenUp)
        emit heldFrameUnanswered();
}
