// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlaybackTimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

namespace {

// How much earlier than its time the kernel timer goes off: more than waking the process takes
// on a quiet machine, little enough that the tick's own wait costs next to nothing.
constexpr std::chrono::microseconds WakeAhead{500};

} // namespace

PlaybackTimer::PlaybackTimer(QObject* parent) : QObject(parent) {
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ == -1) {
        fallback_ = new QTimer(this);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &PlaybackTimer::timeout);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PlaybackTimer::onExpired);
}

PlaybackTimer::~PlaybackTimer() {
    if (fd_ != -1) {
        delete notifier_;
        ::close(fd_);
    }
}

void PlaybackTimer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    if (active_)
        start();
}

void PlaybackTimer::start() {
    active_ = true;
    if (fallback_) {
        fallback_->start(interval_);
        return;
    }
    due_ = Clock::now() + std::chrono::milliseconds(interval_);
    armFor(due_);
}

void PlaybackTimer::stop() {
    active_ = false;
    if (fallback_) {
        fallback_->stop();
        return;
    }
    // Disarming also clears an expiry not yet read: a stopped timer delivers no tick.
    const itimerspec disarmed{};
    ::timerfd_settime(fd_, 0, &disarmed, nullptr);
}

// steady_clock is CLOCK_MONOTONIC on Linux, the timerfd's clock.
void PlaybackTimer::armFor(Clock::time_point due) {
    const auto wake =
        std::chrono::duration_cast<std::chrono::nanoseconds>((due - WakeAhead).time_since_epoch());
    itimerspec at{};
    at.it_value.tv_sec = std::time_t(wake.count() / 1'000'000'000);
    at.it_value.tv_nsec = long(wake.count() % 1'000'000'000);
    // A time of zero would disarm; any time already past goes off at once.
    if (at.it_value.tv_sec <= 0 && at.it_value.tv_nsec <= 0)
        at.it_value.tv_nsec = 1;
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
}

void PlaybackTimer::onExpired() {
    std::uint64_t expiries = 0;
    // Nothing to read: the timer was stopped or restarted after the loop saw it go off.
    if (::read(fd_, &expiries, sizeof expiries) != sizeof expiries || !active_)
        return;
    // The last fraction of a millisecond, waited out here: a sleep would cost another wake-up.
    while (Clock::now() < due_) {
    }
    // Periods missed while the loop was busy are not made up for: one tick, as QTimer gives.
    const Clock::time_point now = Clock::now();
    due_ += std::chrono::milliseconds(interval_);
    if (due_ <= now)
        due_ = now + std::chrono::milliseconds(interval_);
    armFor(due_);
    emit timeout();
}
