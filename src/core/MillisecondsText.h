// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <chrono>

using Milliseconds = std::chrono::duration<double, std::milli>;

// Whether a duration keeps its trailing zeros ("12,300") or drops them and a bare comma ("12,3",
// "100").
enum class TrailingZeros { Kept, Dropped };

// A duration in milliseconds as every French text of the programs writes it: a decimal comma,
// `decimals` places, no group separator (a script reading the line takes "1234,5" as one
// number), and no sign on a value that rounds to zero. The number alone: "9,8".
QString millisecondsNumber(Milliseconds duration, int decimals, TrailingZeros zeros);
// The same followed by its unit: "9,8 ms".
QString millisecondsText(Milliseconds duration, int decimals, TrailingZeros zeros);
