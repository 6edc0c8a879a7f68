// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

// A kernel timer (timerfd) on the monotonic clock, for an event loop to watch. Qt 6.4 rounds every
// wait of its event loop up to the next whole millisecond; a timer that must be on time to a few
// microseconds is set to go off `WakeAhead` early, and its owner waits out the last fraction.
class KernelTimer {
public:
    using Clock = std::chrono::steady_clock;

    // More than waking the process takes on a quiet machine, little enough that the last wait
    // costs next to nothing.
    static constexpr std::chrono::microseconds WakeAhead{500};

    KernelTimer();
    ~KernelTimer();
    KernelTimer(const KernelTimer&) = delete;
    KernelTimer& operator=(const KernelTimer&) = delete;

    // False where the system has no timerfd.
    bool isValid() const { return fd_ != -1; }
    // Readable once the timer has gone off.
    int fd() const { return fd_; }

    // Goes off once at `when`; a time already past goes off at once.
    void armAt(Clock::time_point when);
    // Also clears an expiry not yet taken: a disarmed timer says nothing.
    void disarm();
    // Takes the expiry; false when there was none (disarmed or armed again since it went off).
    bool takeExpiry();

private:
    int fd_ = -1;
};
