// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/KernelTimer.h"

#include <QObject>

class QSocketNotifier;
class QTimer;

// One tick at a given time on the monotonic clock, on time to a few microseconds: the kernel
// timer wakes the event loop a little early and the last fraction is waited out here (Qt 6.4
// rounds its own waits up to whole milliseconds). Never before its time.
class DeadlineTimer : public QObject {
    Q_OBJECT
public:
    using Clock = KernelTimer::Clock;

    explicit DeadlineTimer(QObject* parent = nullptr);
    ~DeadlineTimer() override;

    // Replaces any time set before; a time already past ticks at the loop's next turn.
    void startAt(Clock::time_point due);
    void stop();
    bool isActive() const { return active_; }
    Clock::time_point due() const { return due_; }

signals:
    void timeout();

private:
    void onExpired();

    bool active_ = false;
    Clock::time_point due_;
    KernelTimer kernelTimer_;
    QSocketNotifier* notifier_ = nullptr;
    // Used only where the system has no timerfd.
    QTimer* fallback_ = nullptr;
};
