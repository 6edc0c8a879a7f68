// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

#include <array>

// The board's answer to each frame, 'U'.
inline constexpr char AckByte = 0x55;

// The two bytes that carry a value: bits 9..8 first, then bits 7..0; nothing before, between or
// after.
inline std::array<char, 2> outputFrameOf(OutputValue value) {
    return {static_cast<char>((value >> 8) & 0x03), static_cast<char>(value & 0xFF)};
}
