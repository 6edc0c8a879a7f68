// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The median, fastest and slowest of repeated runs, in milliseconds.
struct RepeatFigures {
    double median, fastest, slowest;
};

inline RepeatFigures figuresOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// Prints one line of a benchmark's detail and hands the figures on.
inline RepeatFigures print(const char* what, const RepeatFigures& figures, int runs) {
    std::printf("%-44s median %7.3f ms   min %7.3f ms   max %7.3f ms   (%d runs)\n", what,
                figures.median, figures.fastest, figures.slowest, runs);
    return figures;
}
