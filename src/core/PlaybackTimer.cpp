// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlaybackTimer.h"

PlaybackTimer::PlaybackTimer(QObject* parent) : QObject(parent) {
    connect(&deadline_, &DeadlineTimer::timeout, this, &PlaybackTimer::onDeadline);
}

void PlaybackTimer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    if (isActive())
        start();
}

void PlaybackTimer::start() {
    deadline_.startAt(DeadlineTimer::Clock::now() + std::chrono::milliseconds(interval_));
}

void PlaybackTimer::stop() {
    // A stopped timer delivers no tick, not even one it had already given.
    deadline_.stop();
}

void PlaybackTimer::onDeadline() {
    // Set again before the tick, so that a receiver that stops or restarts the timer has the
    // last word. Periods missed while the loop was busy are not made up for: one tick, as QTimer
    // gives.
    const DeadlineTimer::Clock::time_point now = DeadlineTimer::Clock::now();
    const std::chrono::milliseconds interval(interval_);
    DeadlineTimer::Clock::time_point next = deadline_.due() + interval;
    if (next <= now)
        next = now + interval;
    deadline_.startAt(next);
    emit timeout();
}
