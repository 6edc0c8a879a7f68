// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"
#include "core/StepTable.h"

#include <QString>

#include <vector>

// A step of a sequence that the board profile's rules would not let go out as written.
struct SequenceFault {
    enum class Kind {
        SameGroup,  // the step turns on two outputs of one group
        TooLongOn,  // an output stays on longer than its maximum, from this step on
        NoDeadTime, // an output of a group goes on at this step, and the dead time since
                    // another of its group went off does not end within the step
    };
    Kind kind = Kind::SameGroup;
    int step = 0;             // from 1: where the fault begins
    int lastStep = 0;         // where it ends (TooLongOn: the last step of the run; else `step`)
    OutputValue channels = 0; // the outputs concerned, as the cells a window would mark
    QString what;             // "Voie 1 et Voie 2 sont du même groupe"

    // "Pas 12 : Voie 1 et Voie 2 sont du même groupe"
    QString text() const;
    friend bool operator==(const SequenceFault&, const SequenceFault&) = default;
};

// Every fault of a sequence of step values against a profile, at a step duration in ms, played
// `passes` times (0: until stopped; passes after the first join the last step to the first), in
// the order of the steps: the first fault is the front one. None without a profile.
//
// An output of a group that gives way to another goes out as the off-frame, then the on-frame
// the dead time later, within the step that turns it on: the dead time must end before the next
// step (before the step after the off-step, when a step has the group all off in between).
std::vector<SequenceFault> checkSequence(const std::vector<OutputValue>& steps,
                                         const BoardProfile& profile, int stepDuration,
                                         int passes = 1);
std::vector<SequenceFault> checkSequence(const std::vector<StepTable::Step>& steps,
                                         const BoardProfile& profile, int stepDuration,
                                         int passes = 1);
