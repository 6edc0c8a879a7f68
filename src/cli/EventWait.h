// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/KernelTimer.h"

#include <functional>

// Handles the program's events until a condition holds or a time comes. The time is kept to a
// few microseconds: Qt 6.4 rounds its own waits up to whole milliseconds, so a kernel timer
// wakes the loop a little early and the last fraction is waited out here.
class EventWait {
public:
    using Clock = KernelTimer::Clock;

    // True as soon as `done` holds (it is asked after each batch of events); false at the
    // deadline.
    bool until(Clock::time_point deadline, const std::function<bool()>& done);

private:
    KernelTimer timer_;
};
