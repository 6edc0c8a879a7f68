// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/PlayPreview.h"

#include "cli/Console.h"

#include <chrono>

namespace {

// Prints a play's timetable frame by frame, with due times cut down to whole milliseconds, and
// gives up at the first line that cannot be written.
qint64 milliseconds(StepSchedule::Duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

} // namespace

bool printPlayPreview(const StepSchedule& schedule, const std::vector<StepTable::Step>& steps,
                      std::optional<OutputValue> finalValue) {
    for (qint64 frame = 0; frame < schedule.frameCount(); ++frame) {
        // Steps count from 1, the vector from 0: step 4 is steps[3], so the vector must start at
        // the file's first step even when the play starts later.
        const OutputValue value = valueOfStep(steps[std::size_t(schedule.stepOf(frame) - 1)]);
        if (!printOut(QStringLiteral("%1\t%2\t%3\t%4")
                          .arg(milliseconds(schedule.dueOf(frame)))
                          .arg(schedule.stepOf(frame))
                          .arg(schedule.passOf(frame))
                          .arg(outputValueText(value))))
            return false;
    }
    return !finalValue || printOut(QStringLiteral("%1\t-\t-\t%2")
                                       .arg(milliseconds(schedule.dueOf(schedule.frameCount())))
                                       .arg(outputValueText(*finalValue)));
}
