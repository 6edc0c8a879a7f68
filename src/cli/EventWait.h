// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>

// Handles the program's events until a condition holds or a time comes. The time is kept to a
// few microseconds: Qt 6.4 rounds its own waits up to whole milliseconds, so a kernel timer
// (timerfd) wakes the loop a little early and the last fraction is waited out here.
class EventWait {
public:
    using Clock = std::chrono::steady_clock;

    EventWait();
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // True as soon as `done` holds (it is asked after each batch of events); false at the
    // deadline.
    bool until(Clock::time_point deadline, const std::function<bool()>& done);

private:
    void arm(Clock::time_point when);

    int fd_ = -1;
};
