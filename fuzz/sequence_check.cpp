// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The check of a sequence before it runs against the output guard that will send it: the
// sequence is played on a clock of the target's own, each step planned as it comes, from a
// board left off long before. What the check says must be what the play does:
// - a step refused by the guard is exactly a step the check says breaks a group;
// - an output the guard turns off for its maximum during the play is one the check names as
//   on too long (and, for an output in no group, whose on-time the dead time never shortens,
//   the other way round too);
// - with neither of those, a step whose on-frame does not go out before the next step exists
//   exactly when the check finds a dead time that does not fit, and the first one played is
//   among the steps it names.
// Input: the groups (two bits per channel), the dead time, the step duration, the maxima, the
// passes, then the steps, two bytes each.
#include "FuzzInput.h"
#include "core/OutputGuard.h"
#include "core/SequenceCheck.h"

#include <algorithm>
#include <bit>
#include <set>
#include <vector>

namespace {

constexpr int Channels = BoardProfile::ChannelCount;
using Ms = std::chrono::milliseconds;

struct Played {
    std::set<int> refused;            // steps
    OutputValue turnedOff = 0;        // outputs turned off for their maximum
    std::vector<int> stepsNotFitting; // in the order played
};

Played play(const BoardProfile& profile, const std::vector<OutputValue>& steps, int stepMs,
            int passes) {
    qint64 now = -1'000'000;
    OutputGuard guard(profile, [&now] { return OutputGuard::Clock::time_point(Ms(now)); });
    guard.frameSent(0); // the board off, long before
    Played played;
    const auto msOf = [](OutputGuard::Clock::time_point at) {
        return std::chrono::duration_cast<Ms>(at.time_since_epoch()).count();
    };
    // Writes what falls due before `until`.
    const auto runUntil = [&](qint64 until) {
        while (const auto due = guard.nextFrame()) {
            const qint64 at = msOf(due->at);
            if (at >= until)
                break;
            now = std::max(now, at);
            if (due->reason == OutputGuard::DueFrame::Reason::MaxOnTime)
                played.turnedOff |= due->channels;
            guard.frameSent(*due);
        }
    };
    const int count = int(steps.size());
    for (qint64 k = 0; k <= qint64(count) * passes; ++k) {
        const qint64 start = k * stepMs;
        runUntil(start);
        now = start;
        // A frame of the step before still to go: its on-frame did not fit in its step.
        if (k > 0 && guard.following())
            played.stepsNotFitting.push_back(int((k - 1) % count) + 1);
        if (k == qint64(count) * passes)
            break;
        const int step = int(k % count) + 1;
        const FramePlan plan =
            guard.plan(steps[std::size_t(step - 1)], OutputGuard::Command::Exact);
        if (plan.refused()) {
            played.refused.insert(step);
            continue;
        }
        guard.follow(plan);
        runUntil(start + 1); // what goes at once
    }
    return played;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Header = 7 + Channels;
    if (size < Header + 2 || size > Header + 2 * 48)
        return 0;
    BoardProfile profile = FuzzInput::profileGroups(data);
    const int stepMs = (data[4] + 1) * 4;
    const int limited = data[5] | (data[2] >> 4) << 8;
    for (int c = 0; c < Channels; ++c)
        if (limited & (1 << c))
            profile.maxOnTime[std::size_t(c)] = (data[7 + c] + 1) * 8;
    const int passes = data[6] % 3 + 1;
    std::vector<OutputValue> steps;
    for (std::size_t i = Header; i + 2 <= size; i += 2)
        steps.push_back(OutputValue((data[i] | data[i + 1] << 8) & MaxOutputValue));

    const std::vector<SequenceFault> faults = checkSequence(steps, profile, stepMs, passes);
    const Played played = play(profile, steps, stepMs, passes);

    std::set<int> sameGroup;
    std::set<int> noDeadTime;
    OutputValue tooLong = 0;
    for (const SequenceFault& fault : faults) {
        if (fault.kind == SequenceFault::Kind::SameGroup)
            sameGroup.insert(fault.step);
        else if (fault.kind == SequenceFault::Kind::NoDeadTime)
            noDeadTime.insert(fault.step);
        else
            tooLong |= fault.channels;
    }
    FuzzInput::expect(sameGroup == played.refused, "steps that break a group");
    if (!sameGroup.empty())
        return 0;
    FuzzInput::expect((played.turnedOff & ~tooLong) == 0, "turned off, so named as too long");
    OutputValue grouped = 0;
    for (const BoardProfile::Group& group : profile.groups)
        grouped |= group.channels;
    FuzzInput::expect(((tooLong ^ played.turnedOff) & ~grouped) == 0,
                      "an output in no group: named as too long exactly when turned off");
    if (tooLong != 0)
        return 0;
    FuzzInput::expect(noDeadTime.empty() == played.stepsNotFitting.empty(),
                      "a dead time that does not fit");
    if (!played.stepsNotFitting.empty())
        FuzzInput::expect(noDeadTime.count(played.stepsNotFitting.front()) == 1,
                          "the first step whose on-frame does not fit");
    return 0;
}
