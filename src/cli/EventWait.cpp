// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/EventWait.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

namespace {

// Earlier than its time by more than waking the process takes on a quiet machine, little
// enough that the last wait costs next to nothing.
constexpr std::chrono::microseconds WakeAhead{500};

} // namespace

EventWait::EventWait() {
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
}

EventWait::~EventWait() {
    if (fd_ != -1)
        ::close(fd_);
}

// steady_clock is CLOCK_MONOTONIC on Linux, the timerfd's clock.
void EventWait::arm(Clock::time_point when) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    itimerspec at{};
    at.it_value.tv_sec = std::time_t(ns.count() / 1'000'000'000);
    at.it_value.tv_nsec = long(ns.count() % 1'000'000'000);
    if (at.it_value.tv_sec <= 0 && at.it_value.tv_nsec <= 0)
        at.it_value.tv_nsec = 1; // zero would disarm; a past time goes off at once
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
}

bool EventWait::until(Clock::time_point deadline, const std::function<bool()>& done) {
    QCoreApplication::processEvents(); // what is already there may settle it
    if (done())
        return true;
    const Clock::time_point wake = deadline - WakeAhead;
    if (Clock::now() < wake) {
        QSocketNotifier notifier(fd_, QSocketNotifier::Read);
        bool rang = false;
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            std::uint64_t expiries = 0;
            [[maybe_unused]] const ssize_t got = ::read(fd_, &expiries, sizeof expiries);
            rang = true;
        });
        arm(wake);
        while (!rang && Clock::now() < wake) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (done()) {
                const itimerspec disarmed{};
                ::timerfd_settime(fd_, 0, &disarmed, nullptr);
                return true;
            }
        }
    }
    // The last fraction: events are still looked at, without sleeping.
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents();
        if (done())
            return true;
    }
    return done();
}
