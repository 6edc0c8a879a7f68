// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/OutputGuard.h"

#include <QStringList>

#include <algorithm>
#include <bit>

namespace {

// Works out which frames may go to the board and when, from a record of what was sent. plan() only
// computes; follow() queues its frames, nextFrame() picks the earlier of the queue's head and the
// next turn-off, and frameSent() records what went out and advances the queue. plan(), nextFrame()
// and nextTurnOff() rest on lastSent_, onSince_ and offSince_, so each frame written must be
// reported, in order, before the next question is asked.
constexpr int Channels = BoardProfile::ChannelCount;

int countOf(OutputValue channels) {
    return std::popcount(unsigned(channels));
}

std::size_t indexOf(int channel) {
    return std::size_t(channel - 1);
}

} // namespace

OutputGuard::OutputGuard(BoardProfile profile, Now now)
    : profile_(std::move(profile)), now_(std::move(now)) {}

std::optional<OutputGuard::Clock::time_point> OutputGuard::heldUntil(int channel,
                                                                     Clock::time_point now) const {
    const BoardProfile::Group* group = profile_.groupOf(channel);
    if (!group)
        return std::nullopt;
    std::optional<Clock::time_point> until;
    const auto deadTime = std::chrono::milliseconds(profile_.deadTime);
    for (int other = 1; other <= Channels; ++other) {
        // An output's own turn-off does not hold it back; only the others of its group do.
        if (other == channel || !(group->channels & BoardProfile::bitOf(other)))
            continue;
        if (const auto off = offSince_[indexOf(other)]; off && *off + deadTime > now)
            until = std::max(until.value_or(now), *off + deadTime);
    }
    return until;
}

FramePlan OutputGuard::plan(OutputValue commanded, Command kind) const {
    commanded &= MaxOutputValue;
    const Clock::time_point now = now_();
    // Before any frame, an output of the board is neither surely on nor surely off.
    const OutputValue surelyOn = lastSent_.value_or(0);
    // The two defaults are opposite on purpose: with nothing sent, each commanded output counts as
    // newly on and each other output of its group as possibly on, so the first frame leaves it off
    // for the dead time.
    const OutputValue maybeOn = lastSent_.value_or(MaxOutputValue);
    const OutputValue newlyOn = commanded & ~surelyOn;

    OutputValue resolved = commanded;
    for (const BoardProfile::Group& group : profile_.groups) {
        const OutputValue on = commanded & group.channels;
        if (countOf(on) < 2)
            continue;
        const OutputValue newcomers = on & newlyOn;
        if (kind == Command::Manual && countOf(newcomers) == 1) {
            // With outputs 1 and 2 in one group, 1 on and 3 commanded, the newcomer is 2 and the
            // mask removes 1: resolved becomes 2.
            resolved &= OutputValue(~(group.channels & ~newcomers));
            continue;
        }
        // Two newcomers: neither is the last. None: the board already had both on, and the
        // command would keep them so.
        const auto pair = profile_.sameGroupPair(countOf(newcomers) >= 2 ? newcomers : on);
        return {{}, sameGroupText(pair->first, pair->second)};
    }

    // The outputs that cannot go on with the first frame, and when they may.
    OutputValue held = 0;
    Clock::time_point onAt = now;
    const auto deadTime = std::chrono::milliseconds(profile_.deadTime);
    for (int channel = 1; channel <= Channels; ++channel) {
        const OutputValue bit = BoardProfile::bitOf(channel);
        const BoardProfile::Group* group = profile_.groupOf(channel);
        // Outputs outside a group, and those already on, need no wait and go with the first frame.
        if (!(resolved & newlyOn & bit) || !group)
            continue;
        // The other output may still be on, so the dead time can start no earlier than the first
        // frame. Held outputs all share the latest onAt and go on together.
        if (maybeOn & group->channels & ~bit) {
            held |= bit;
            onAt = std::max(onAt, now + deadTime);
        }
        if (const auto until = heldUntil(channel, now)) {
            held |= bit;
            onAt = std::max(onAt, *until);
        }
    }
    if (held == 0)
        return {{{resolved, {}}}, {}};

    FramePlan plan;
    const OutputValue first = resolved & OutputValue(~held);
    // When the first frame would only repeat the last one, the wait alone is left. With a dead
    // time of 50 ms and the other output off for 20 ms, the plan is one frame after 30 ms. With
    // the other still on, it is two: off at once, then on after 50 ms.
    if (!lastSent_ || first != *lastSent_)
        plan.frames.push_back({first, {}});
    // Rounding down could cut up to a millisecond from the dead time.
    plan.frames.push_back({resolved, std::chrono::ceil<std::chrono::milliseconds>(onAt - now)});
    return plan;
}

void OutputGuard::frameSent(OutputValue value) {
    pending_.clear();
    record(value);
}

void OutputGuard::record(OutputValue value) {
    // One reading of the clock serves both offSince_ and lastSentAt_: frameAnswered() finds the
    // outputs this frame turned off by comparing the two for equality.
    const Clock::time_point now = now_();
    for (int channel = 1; channel <= Channels; ++channel) {
        const OutputValue bit = BoardProfile::bitOf(channel);
        // An output that stays on keeps its first time, so repeating a frame does not extend its
        // maximum; likewise, one known to be off does not start its dead time again.
        const bool wasOn = lastSent_ && (*lastSent_ & bit);
        const bool mayHaveBeenOn = !lastSent_ || wasOn;
        if (value & bit) {
            // An output whose state was unknown is counted from now: nothing better is known.
            if (!wasOn)
                onSince_[indexOf(channel)] = now;
        } else {
            onSince_[indexOf(channel)].reset();
            if (mayHaveBeenOn)
                offSince_[indexOf(channel)] = now;
        }
    }
    lastSent_ = value & MaxOutputValue;
    lastSentAt_ = now;
    answerAwaited_ = true;
}

void OutputGuard::frameAnswered() {
    if (!lastSent_ || !answerAwaited_)
        return;
    answerAwaited_ = false;
    const Clock::time_point now = now_();
    for (int channel = 1; channel <= Channels; ++channel) {
        auto& off = offSince_[indexOf(channel)];
        if (off && *off == lastSentAt_)
            off = now;
    }
    // True only if the plan's own frame was the last one sent; after a turn-off in between, the
    // wait keeps its earlier start.
    if (!pending_.empty() && pendingFrom_ == lastSentAt_)
        pendingFrom_ = now;
}

void OutputGuard::forgetBoard() {
    pending_.clear();
    lastSent_.reset();
    answerAwaited_ = false;
    // offSince_ is kept: an output that went off just before still holds back its group.
    onSince_.fill(std::nullopt);
}

std::optional<OutputGuard::TurnOff> OutputGuard::nextTurnOff() const {
    if (!lastSent_)
        return std::nullopt;
    std::optional<TurnOff> next;
    for (int channel = 1; channel <= Channels; ++channel) {
        const auto since = onSince_[indexOf(channel)];
        const auto limit = profile_.maxOnTime[indexOf(channel)];
        if (!since || !limit || !(*lastSent_ & BoardProfile::bitOf(channel)))
            continue;
        const Clock::time_point at = *since + std::chrono::milliseconds(*limit);
        // An earlier time starts a new set and drops the outputs gathered for a later one; equal
        // times share a single frame.
        if (!next || at < next->at)
            next = TurnOff{at, 0, 0};
        if (at == next->at)
            next->channels |= BoardProfile::bitOf(channel);
    }
    if (next)
        next->value = *lastSent_ & OutputValue(~next->channels);
    return next;
}

QString OutputGuard::turnOffText(OutputValue channels) const {
    QStringList lines;
    for (int channel = 1; channel <= Channels; ++channel) {
        if (channels & BoardProfile::bitOf(channel))
            lines << QStringLiteral("Voie %1 éteinte au bout de sa durée maximale (%2 ms)")
                         .arg(channel)
                         .arg(profile_.maxOnTime[indexOf(channel)].value_or(0));
    }
    return lines.join(u'\n');
}

void OutputGuard::follow(const FramePlan& plan) {
    if (plan.refused())
        return;
    pending_ = plan.frames;
    pendingFrom_ = now_();
    withdrawn_ = 0;
    // The new number lets frameSent() recognise a frame taken from a plan that has since been
    // replaced.
    ++plans_;
}

std::optional<OutputGuard::DueFrame> OutputGuard::nextFrame() const {
    std::optional<DueFrame> due;
    if (!pending_.empty()) {
        const PlannedFrame& frame = pending_.front();
        due = DueFrame{pendingFrom_ + frame.delayBefore, OutputValue(frame.value & ~withdrawn_),
                       DueFrame::Reason::Command, 0, plans_};
    }
    const auto off = nextTurnOff();
    if (!off || (due && due->at < off->at))
        return due;
    if (!due || off->at < due->at)
        return DueFrame{off->at, off->value, DueFrame::Reason::MaxOnTime, off->channels};
    // Due together: the turn-off goes first for the outputs the plan's frame would keep on,
    // which it then leaves off; the others the frame turns off itself, so that a step that ends
    // an output at its very maximum is not told as a turn-off.
    const OutputValue kept = off->channels & due->value;
    if (kept == 0)
        return due;
    // If 1 and 2 are both due, 3 was last sent and the plan's frame is 1, kept is 1: this frame
    // sends 2, and the plan's frame, with 1 withdrawn, then sends 0.
    return DueFrame{off->at, OutputValue(*lastSent_ & ~kept), DueFrame::Reason::MaxOnTime, kept};
}

void OutputGuard::frameSent(const DueFrame& frame) {
    record(frame.value);
    if (frame.reason == DueFrame::Reason::MaxOnTime) {
        // The queue and pendingFrom_ stay as they are, so a turn-off does not delay the plan.
        withdrawn_ |= frame.channels;
        return;
    }
    // The value did go out and is recorded, but the queue now belongs to a newer plan and must not
    // lose its first frame.
    if (frame.plan != plans_)
        return;
    if (!pending_.empty()) {
        pending_.erase(pending_.begin());
        pendingFrom_ = lastSentAt_;
    }
    if (pending_.empty())
        withdrawn_ = 0;
}

std::optional<FramePlan> OutputGuard::startPlan() const {
    if (!profile_.startValue)
        return std::nullopt;
    // Exact, so a start value with two outputs of one group on is refused rather than trimmed.
    return plan(*profile_.startValue, Command::Exact);
}

std::optional<FramePlan> OutputGuard::safePlan(std::optional<OutputValue> override) const {
    const std::optional<OutputValue> value = profile_.endValue(override);
    if (!value)
        return std::nullopt;
    return plan(*value, Command::Exact);
}
