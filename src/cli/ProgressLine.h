// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/ScheduleText.h"
#include "core/ChannelStates.h"

#include <chrono>
#include <optional>

// The progress of a play on standard error: one line rewritten in place on a terminal, one
// line per step with --verbose, nothing otherwise. Each call gives false once standard error
// can no longer be written (a closed pipe).
class ProgressLine {
public:
    using Duration = StepSchedule::Duration;

    ProgressLine(const StepSchedule& schedule, bool verbose);

    // Frame k went out and was answered `answerDelay` after it; `sinceStart` counts from the
    // start of the program, `elapsed` from the play's first frame.
    bool sent(qint64 frame, OutputValue value, Duration sinceStart, Duration elapsed,
              Duration answerDelay);
    // Between frames: the line in place is redrawn so that it never looks frozen.
    bool tick(qint64 lastFrame, Duration elapsed);
    // When tick() wants to be called next, from the play's first frame; none when no line is
    // kept in place.
    std::optional<Duration> nextTick() const;
    // Ends the line in place, before any message. Once every frame of the play has gone out,
    // the line is first rewritten with what was done ("terminé en 27 s, 9 trames,
    // 3 passages"), so that it does not stay on a time left of a second or two.
    bool finish();

private:
    static constexpr std::chrono::milliseconds Refresh{500};
    // A terminal redrawn a hundred times a second helps nobody, and costs the timing.
    static constexpr std::chrono::milliseconds Fastest{100};

    bool show(qint64 frame, Duration elapsed);

    const StepSchedule& schedule_;
    bool verbose_;
    bool inPlace_;
    bool shown_ = false;
    Duration lastShown_{};
    qint64 framesSent_ = 0;
    // When the play's first frame went out, by this line's reckoning (sent() is told the time
    // elapsed since then), for the totals.
    std::optional<std::chrono::steady_clock::time_point> start_;
};
