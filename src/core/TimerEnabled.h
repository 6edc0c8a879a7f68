// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/PlaybackTimer.h"

// A timer's "enabled" flag: enabling a running timer keeps its pending tick (start would restart
// it), and disabling drops the pending tick.
inline void setTimerEnabled(PlaybackTimer& timer, bool enabled) {
    if (enabled && !timer.isActive())
        timer.start();
    else if (!enabled)
        timer.stop();
}

// Setting the interval it already has leaves a running timer alone.
inline void setTimerInterval(PlaybackTimer& timer, int milliseconds) {
    if (timer.interval() != milliseconds)
        timer.setInterval(milliseconds);
}
