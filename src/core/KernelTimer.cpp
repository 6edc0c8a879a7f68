// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/KernelTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

// Wraps one timerfd, armed for an absolute time and closed with the object; if creation fails, fd_
// is -1 and isValid() reports it.
KernelTimer::KernelTimer() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

KernelTimer::~KernelTimer() {
    if (fd_ != -1)
        ::close(fd_);
}

// steady_clock is CLOCK_MONOTONIC on Linux, the timerfd's clock.
void KernelTimer::armAt(Clock::time_point when) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    itimerspec at{};
    // The nanosecond part must stay below one second: 2,500,000,000 ns becomes 2 s and 500,000,000
    // ns.
    at.it_value.tv_sec = std::time_t(ns.count() / 1'000'000'000);
    at.it_value.tv_nsec = long(ns.count() % 1'000'000'000);
    // A time of zero would disarm.
    if (at.it_value.tv_sec <= 0 && at.it_value.tv_nsec <= 0)
        at.it_value.tv_nsec = 1;
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
}

void KernelTimer::disarm() {
    const itimerspec disarmed{};
    ::timerfd_settime(fd_, 0, &disarmed, nullptr);
}

bool KernelTimer::takeExpiry() {
    std::uint64_t expiries = 0;
    // Being non-blocking, the read fails at once when nothing has expired; a successful one resets
    // the count, so the descriptor stops being readable.
    return ::read(fd_, &expiries, sizeof expiries) == sizeof expiries;
}
