// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlaybackTimer.h"

#include <QSocketNotifier>
#include <QTimer>

PlaybackTimer::PlaybackTimer(QObject* parent) : QObject(parent) {
    if (!kernelTimer_.isValid()) {
        fallback_ = new QTimer(this);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &PlaybackTimer::timeout);
        return;
    }
    notifier_ = new QSocketNotifier(kernelTimer_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PlaybackTimer::onExpired);
}

// The notifier goes before the descriptor it watches.
PlaybackTimer::~PlaybackTimer() {
    delete notifier_;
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
    kernelTimer_.armAt(due_ - KernelTimer::WakeAhead);
}

void PlaybackTimer::stop() {
    active_ = false;
    if (fallback_) {
        fallback_->stop();
        return;
    }
    // A stopped timer delivers no tick, not even one it had already given.
    kernelTimer_.disarm();
}

void PlaybackTimer::onExpired() {
    // Nothing to take: the timer was stopped or restarted after the loop saw it go off.
    if (!kernelTimer_.takeExpiry() || !active_)
        return;
    // The last fraction of a millisecond, waited out here: a sleep would cost another wake-up.
    while (Clock::now() < due_) {
    }
    // Periods missed while the loop was busy are not made up for: one tick, as QTimer gives.
    const Clock::time_point now = Clock::now();
    due_ += std::chrono::milliseconds(interval_);
    if (due_ <= now)
        due_ = now + std::chrono::milliseconds(interval_);
    kernelTimer_.armAt(due_ - KernelTimer::WakeAhead);
    emit timeout();
}
