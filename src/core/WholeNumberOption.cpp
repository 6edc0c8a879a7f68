// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/WholeNumberOption.h"

#include <algorithm>

// Checks the characters, then the range, and sets `out` only on success; an empty optional means
// success, a string is the error to show.
std::optional<QString> wholeNumberOption(const QString& origin, const QString& text, int low,
                                         int high, int& out) {
    // Ten digits always fit a qlonglong, so 9999999999 converts exactly and then fails the range
    // check instead of overflowing.
    const bool digitsOnly =
        !text.isEmpty() && text.size() <= 10 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const qlonglong value = digitsOnly ? text.toLongLong() : -1;
    if (!digitsOnly || value < low || value > high) {
        return QStringLiteral("%1 « %2 » : un nombre entier de %3 à %4 est attendu")
            .arg(origin, text)
            .arg(low)
            .arg(high);
    }
    out = int(value);
    return std::nullopt;
}
