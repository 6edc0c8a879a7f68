// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The states of Voie 1 to Voie 10, in that order, as the texts the channel labels show.
using ChannelStates = std::array<QString, 10>;

// The 10-bit number the states form: Voie n is bit n-1.
using OutputValue = std::uint16_t;

inline constexpr OutputValue MaxOutputValue = 0x3FF;

// A channel is off only when its text is exactly "0". Anything else, an empty text included,
// counts as on: a state nobody expected drives the output rather than leaving it in doubt.
bool isChannelOn(const QString& text);

// "1" for exactly "0", "0" for any other text.
QString complementOf(const QString& text);

OutputValue outputValueOfStates(const ChannelStates& states);

// Three upper-case hexadecimal digits with leading zeros, "000" to "3FF".
QString outputValueText(OutputValue value);

// The states a value stands for: "1" where its bit is set, "0" elsewhere.
ChannelStates channelStatesOf(OutputValue value);
