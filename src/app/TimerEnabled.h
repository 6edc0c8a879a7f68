#pragma once

#include <QTimer>

// A timer's "enabled" flag: enabling a running timer keeps its pending tick (QTimer::start would
// restart it), and disabling drops the pending tick.
inline void setTimerEnabled(QTimer& timer, bool enabled) {
    if (enabled && !timer.isActive())
        timer.start();
    else if (!enabled)
        timer.stop();
}

// Setting the interval it already has leaves a running timer alone.
inline void setTimerInterval(QTimer& timer, int milliseconds) {
    if (timer.interval() != milliseconds)
        timer.setInterval(milliseconds);
}
