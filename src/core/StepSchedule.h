// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <chrono>

// The frames of a play, numbered from 0: steps first..last of the file, pass after pass. Frame k
// is due k step durations after the start, whatever time the frames before it took, so that a
// long run does not drift.
class StepSchedule {
public:
    using Duration = std::chrono::nanoseconds;

    // passes 0: until interrupted.
    StepSchedule(int firstStep, int lastStep, int passes, std::chrono::milliseconds step);

    bool endless() const { return passes_ == 0; }
    int firstStep() const { return firstStep_; }
    int lastStep() const { return lastStep_; }
    Duration step() const { return step_; }
    int stepsPerPass() const { return lastStep_ - firstStep_ + 1; }
    int passes() const { return passes_; }
    // All frames of the play; for an endless one, -1.
    qint64 frameCount() const;

    // The file's step number of frame k (1-based) and its pass.
    int stepOf(qint64 frame) const { return firstStep_ + int(frame % stepsPerPass()); }
    int passOf(qint64 frame) const { return int(frame / stepsPerPass()) + 1; }

    // From the start to frame k; dueOf(frameCount()) is the end of the last step.
    Duration dueOf(qint64 frame) const { return step_ * frame; }

private:
    int firstStep_;
    int lastStep_;
    int passes_;
    Duration step_;
};
