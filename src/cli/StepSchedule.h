// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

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

    // The file's step number of frame k (1-based), its place in its pass (1-based) and its pass.
    int stepOf(qint64 frame) const { return firstStep_ + int(frame % stepsPerPass()); }
    int placeOf(qint64 frame) const { return int(frame % stepsPerPass()) + 1; }
    int passOf(qint64 frame) const { return int(frame / stepsPerPass()) + 1; }

    // From the start to frame k; dueOf(frameCount()) is the end of the last step.
    Duration dueOf(qint64 frame) const { return step_ * frame; }

private:
    int firstStep_;
    int lastStep_;
    int passes_;
    Duration step_;
};

// A duration as people read it: "0,4 s", "12 s", "2 min 05 s", "1 h 02 min 05,5 s".
QString durationText(std::chrono::milliseconds duration);

// The progress of frame k (the last sent) at the time elapsed since the start, in fewer than
// `width` characters when width > 0: "pas 3/10, passage 1/3, écoulé 00:02, reste 00:28". Steps
// are the file's: "pas 5 (4 à 9)" in a play of steps 4 to 9.
QString progressText(const StepSchedule& schedule, qint64 frame, StepSchedule::Duration elapsed,
                     int width = 0);
