// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One frame of a plan: the value, and the least time between the sending of the frame before it
// (the start of the plan, for the first) and this one.
struct PlannedFrame {
    OutputValue value = 0;
    std::chrono::milliseconds delayBefore{0};
    friend bool operator==(const PlannedFrame&, const PlannedFrame&) = default;
};

// What to send for one command: frames in order, or a refusal and nothing to send.
struct FramePlan {
    std::vector<PlannedFrame> frames;
    QString refusal;
    bool refused() const { return !refusal.isEmpty(); }
};

// The board profile's rules on what goes out, without a line or a timer of its own: whoever
// writes frames asks it for the plan of each command (or its refusal, said to the user), has
// it follow the plan, and writes the frames it says are due, the turn-offs of outputs on their
// longest time among them (see "Carrying out plans"). Without a profile, every plan is the
// commanded value alone, at once, and nothing is ever turned off: the program acts as before.
//
// Times are taken from the frame's sending, and the dead time from the board's answer too
// when it comes (frameAnswered): the board switches its outputs when the frame arrives, before
// it answers, and a frame whose answer went missing may have switched them all the same. A line
// that delivers a frame late (a slow USB adapter) would shorten a gap counted from the sendings
// alone; counted from the answer of the frame that turned the group's outputs off, the gap the
// board sees can only be longer. A maximum on-time counted from the sending ends a little early
// rather than late.
class OutputGuard {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    enum class Command {
        // The value as given, or refused when it puts two outputs of one group on.
        Exact,
        // A user's command on the outputs: an output it turns on wins over the others of its
        // group, which go off first (the last command wins). Refused only when it turns on two
        // outputs of one group at once, or keeps two of them on.
        Manual,
    };

    explicit OutputGuard(BoardProfile profile = {}, Now now = &Clock::now);

    const BoardProfile& profile() const { return profile_; }

    // The frames that put `commanded` on the board from what was sent so far. Turning on an
    // output of a group while another of its outputs is, or may be, on takes two frames: the
    // value without the newcomer, then, the dead time later, the value itself. Before any frame
    // the board's outputs are unknown, and every output of a group counts as possibly on.
    FramePlan plan(OutputValue commanded, Command kind) const;

    // A frame went out just now, answered or not. One that nextFrame() did not give ends the
    // plan being followed: whoever sent it decided the outputs (nextFrame()'s own: see below).
    void frameSent(OutputValue value);
    // The board answered the last frame sent, just now: it had switched its outputs by then.
    // The dead time after the outputs that frame turned off, and the wait of the plan's next
    // frame, count from here rather than from the sending. Said once per frame; more is ignored.
    void frameAnswered();
    // The board's outputs are unknown again (the port closed); a plan being followed ends.
    void forgetBoard();
    // The last value sent, unless forgotten since.
    std::optional<OutputValue> lastSent() const { return lastSent_; }

    // The next output, or outputs, to be turned off for having been on their longest time:
    // when, the value to send then (the last one sent without them), and which they are.
    struct TurnOff {
        Clock::time_point at;
        OutputValue value = 0;
        OutputValue channels = 0;
        friend bool operator==(const TurnOff&, const TurnOff&) = default;
    };
    std::optional<TurnOff> nextTurnOff() const;
    // "Voie 3 éteinte au bout de sa durée maximale (2000 ms)", one line per channel.
    QString turnOffText(OutputValue channels) const;

    // ---- Carrying out plans ----
    // The one loop of whoever writes frames: ask nextFrame(), wait until its time, write its
    // value, and tell frameSent(frame); ask again. It merges the frames of the plan being
    // followed with the turn-offs of the maximum on-time, in the order they fall due.

    struct DueFrame {
        enum class Reason {
            Command,   // a frame of the plan being followed
            MaxOnTime, // `channels` have been on their longest time
        };
        Clock::time_point at; // not before
        OutputValue value = 0;
        Reason reason = Reason::Command;
        OutputValue channels = 0;
        std::uint64_t plan = 0; // Command: the followed plan it belongs to
        friend bool operator==(const DueFrame&, const DueFrame&) = default;
    };
    // The plan's frames fall due in turn, each its delay after the one before went out (the
    // first, after now). It replaces what is left of a plan followed before: the last command
    // wins. A refused plan changes nothing.
    void follow(const FramePlan& plan);
    // The next frame to write, or none. An output turned off for its maximum while a plan is
    // followed is taken out of the plan's frames still to go, so that an older command does not
    // turn it on again (nor, after its group's other outputs went off, without the dead time).
    std::optional<DueFrame> nextFrame() const;
    // A frame nextFrame() gave went out just now. A command followed while it was being written
    // (from a box shown by the write's own fault report) has replaced its plan and is kept whole.
    void frameSent(const DueFrame& frame);
    // Frames of a plan are still to go.
    bool following() const { return !pending_.empty(); }
    // The next frame of the plan waits for a dead time (is held back after the one before).
    bool nextIsHeld() const {
        return !pending_.empty() &&
               pending_.front().delayBefore > std::chrono::milliseconds::zero();
    }

    // The plan of the value sent when the port opens, and of the one sent when a run ends
    // (`override`, the run's own final value, before the profile's). None when there is none.
    std::optional<FramePlan> startPlan() const;
    std::optional<FramePlan> safePlan(std::optional<OutputValue> override = std::nullopt) const;

private:
    void record(OutputValue value);
    // When `channel` may go on at the earliest, from the other outputs of its group that went
    // off lately; none when nothing holds it back.
    std::optional<Clock::time_point> heldUntil(int channel, Clock::time_point now) const;

    BoardProfile profile_;
    Now now_;
    std::optional<OutputValue> lastSent_;
    std::array<std::optional<Clock::time_point>, BoardProfile::ChannelCount> onSince_;
    std::array<std::optional<Clock::time_point>, BoardProfile::ChannelCount> offSince_;
    Clock::time_point lastSentAt_;
    bool answerAwaited_ = false;        // the last frame sent has not been answered yet
    std::vector<PlannedFrame> pending_; // the followed plan's frames still to go, next first
    Clock::time_point pendingFrom_;     // when the frame before the next one went out
    OutputValue withdrawn_ = 0;         // turned off for their maximum since the plan began
    std::uint64_t plans_ = 0;           // plans followed so far: the current one's number
};
