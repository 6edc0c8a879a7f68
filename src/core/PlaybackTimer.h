// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/DeadlineTimer.h"

#include <QObject>

// The step timer of playback: an interval in milliseconds, start, stop and a tick, as QTimer has
// them, with the tick on time to a few microseconds. Qt 6.4 rounds every wait of its event loop up
// to the next whole millisecond, so a QTimer tick comes up to 1 ms late whenever anything else
// woke the loop since the timer started (the board's answer always does), and waking a sleeping
// process costs a further 0.1 to 0.3 ms here; over a sequence both add up. So each tick is a
// DeadlineTimer's, set again for the next interval as it goes off; it never comes before its time.
class PlaybackTimer : public QObject {
    Q_OBJECT
public:
    explicit PlaybackTimer(QObject* parent = nullptr);

    int interval() const { return interval_; }
    // Like QTimer's: a running timer starts a full new interval.
    void setInterval(int milliseconds);
    bool isActive() const { return deadline_.isActive(); }

    // (Re)starts: the next tick comes one full interval from now, then one per interval.
    void start();
    // Drops the pending tick.
    void stop();

signals:
    void timeout();

private:
    void onDeadline();

    int interval_ = 0;
    DeadlineTimer deadline_;
};
