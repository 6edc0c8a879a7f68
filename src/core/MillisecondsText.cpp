// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/MillisecondsText.h"

#include <QLocale>

#include <algorithm>

// Formats with the French locale, then trims the text itself, so the digits are already rounded
// when zeros and the sign are looked at.
QString millisecondsNumber(Milliseconds duration, int decimals, TrailingZeros zeros) {
    QLocale french(QLocale::French);
    french.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = french.toString(duration.count(), 'f', decimals);
    // Without the comma test, "100" with no decimals would lose its own zeros and become "1".
    if (zeros == TrailingZeros::Dropped && text.contains(u',')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    // A small negative value rounded to nothing is no value below zero.
    const auto nonZeroDigit = [](QChar c) { return c >= u'1' && c <= u'9'; };
    // With one decimal, -0.04 gives "-0,0", or "-0" once trimmed; neither has another digit, so
    // the sign goes.
    if (text.startsWith(u'-') && std::none_of(text.cbegin(), text.cend(), nonZeroDigit))
        text.remove(0, 1);
    return text;
}

QString millisecondsText(Milliseconds duration, int decimals, TrailingZeros zeros) {
    return millisecondsNumber(duration, decimals, zeros) + QStringLiteral(" ms");
}
