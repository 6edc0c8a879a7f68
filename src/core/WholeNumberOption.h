// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

// A whole number in [low, high], digits only (no sign, no spaces, no other base), into `out`;
// the error names the option as `origin` ("--step", "board.conf:3 (baud)").
std::optional<QString> wholeNumberOption(const QString& origin, const QString& text, int low,
                                         int high, int& out);
