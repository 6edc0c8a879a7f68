// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdarg>
#include <cstdio>

// One row of the summary table that bench/run.sh gathers from every benchmark: what was measured,
// the aim it is held against, and the figure. Everything else a benchmark prints is its detail.
__attribute__((format(printf, 3, 4))) inline void tableRow(const char* measure, const char* aim,
                                                           const char* figureFormat, ...) {
    char figure[256];
    va_list args;
    va_start(args, figureFormat);
    std::vsnprintf(figure, sizeof figure, figureFormat, args);
    va_end(args);
    std::printf("TABLE\t%s\t%s\t%s\n", measure, figure, aim);
    std::fflush(stdout);
}
