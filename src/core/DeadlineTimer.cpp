// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/DeadlineTimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <climits>

DeadlineTimer::DeadlineTimer(QObject* parent) : QObject(parent) {
    if (!kernelTimer_.isValid()) {
        fallback_ = new QTimer(this);
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, [this] {
            active_ = false;
            emit timeout();
        });
        return;
    }
    notifier_ = new QSocketNotifier(kernelTimer_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &DeadlineTimer::onExpired);
}

// The notifier goes before the descriptor it watches.
DeadlineTimer::~DeadlineTimer() {
    delete notifier_;
}

void DeadlineTimer::startAt(Clock::time_point due) {
    active_ = true;
    due_ = due;
    if (fallback_) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        fallback_->start(int(std::clamp<qint64>(wait.count(), 0, INT_MAX)));
        return;
    }
    kernelTimer_.armAt(due - KernelTimer::WakeAhead);
}

void DeadlineTimer::stop() {
    active_ = false;
    if (fallback_) {
        fallback_->stop();
        return;
    }
    kernelTimer_.disarm();
}

void DeadlineTimer::onExpired() {
    // Nothing to take: stopped or set again after the loop saw it go off.
    if (!kernelTimer_.takeExpiry() || !active_)
        return;
    // The last fraction of a millisecond, waited out here: a sleep would cost another wake-up.
    while (Clock::now() < due_) {
    }
    active_ = false;
    emit timeout();
}
