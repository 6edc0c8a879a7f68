// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <limits>

// The step duration and the number of passes a play may be given, whichever program reads them:
// at least 1, at most what an int holds.
inline constexpr int ShortestStepMs = 1;
inline constexpr int LongestStepMs = std::numeric_limits<int>::max();
inline constexpr int FewestPasses = 1;
inline constexpr int MostPasses = std::numeric_limits<int>::max();
