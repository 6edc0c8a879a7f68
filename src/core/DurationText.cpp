// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/DurationText.h"

namespace {

// The value of an ASCII digit in the given base, or -1.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

bool isX(QChar c) {
    return c == u'x' || c == u'X';
}

} // namespace

std::optional<qint32> durationFromText(QStringView text) {
    const qsizetype end = text.size();
    qsizetype i = 0;
    while (i < end && text[i] == u' ')
        ++i;

    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    int base = 10;
    if (i < end && (text[i] == u'$' || isX(text[i]))) {
        base = 16;
        i += 1;
    } else if (i + 1 < end && text[i] == u'0' && isX(text[i + 1])) {
        base = 16;
        i += 2;
    }

    if (i == end)
        return std::nullopt;
    // The magnitude is checked digit by digit, so that any number of leading zeros is fine and
    // no long text can overflow.
    const qint64 limit = negative ? qint64{1} << 31 : (qint64{1} << 31) - 1;
    qint64 magnitude = 0;
    for (; i < end; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -magnitude : magnitude);
}
