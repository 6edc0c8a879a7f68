// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;
class QTimer;

// The step timer of playback: an interval in milliseconds, start, stop and a tick, as QTimer has
// them, with the tick on time to a few microseconds. Qt 6.4 rounds every wait of its event loop up
// to the next whole millisecond, so a QTimer tick comes up to 1 ms late whenever anything else
// woke the loop since the timer started (the board's answer always does), and waking a sleeping
// process costs a further 0.1 to 0.3 ms here; over a sequence both add up. So the timer is a kernel
// timer (timerfd) watched by the event loop, set to go off a little early, and the tick waits out
// the last fraction of a millisecond itself; it never comes before its time.
class PlaybackTimer : public QObject {
    Q_OBJECT
public:
    explicit PlaybackTimer(QObject* parent = nullptr);
    ~PlaybackTimer() override;

    int interval() const { return interval_; }
    // Like QTimer's: a running timer starts a full new interval.
    void setInterval(int milliseconds);
    bool isActive() const { return active_; }

    // (Re)starts: the next tick comes one full interval from now, then one per interval.
    void start();
    // Drops the pending tick.
    void stop();

signals:
    void timeout();

private:
    using Clock = std::chrono::steady_clock;

    void armFor(Clock::time_point due);
    void onExpired();

    int interval_ = 0;
    bool active_ = false;
    Clock::time_point due_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // Used only where the system has no timerfd.
    QTimer* fallback_ = nullptr;
};
