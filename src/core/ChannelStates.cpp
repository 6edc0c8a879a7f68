// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ChannelStates.h"

namespace {

// Converts channel texts to an output value and back, index 0 of the array being bit 0. Both
// directions rest on these two texts.
const QString off = QStringLiteral("0");
const QString on = QStringLiteral("1");

} // namespace

bool isChannelOn(const QString& text) {
    return text != off;
}

QString complementOf(const QString& text) {
    return isChannelOn(text) ? off : on;
}

OutputValue outputValueOfStates(const ChannelStates& states) {
    unsigned value = 0;
    for (std::size_t bit = 0; bit < states.size(); ++bit)
        if (isChannelOn(states[bit]))
            value |= 1u << bit;
    return static_cast<OutputValue>(value);
}

QString outputValueText(OutputValue value) {
    // The number is padded but its hex letters come out lower case: 0x2A gives "02a", then "02A".
    return QStringLiteral("%1").arg(value, 3, 16, QLatin1Char('0')).toUpper();
}

ChannelStates channelStatesOf(OutputValue value) {
    ChannelStates states;
    // Only ten bits are looked at, so 0x400 gives ten "0" texts.
    for (std::size_t bit = 0; bit < states.size(); ++bit)
        states[bit] = (value >> bit) & 1u ? on : off;
    return states;
}
