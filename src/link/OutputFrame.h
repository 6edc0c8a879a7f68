#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The value sent to the board and the two bytes that carry it.
//
// The ten captions are those of Voie 1 to Voie 10. A channel is off only when its caption is
// exactly "0": an empty or unexpected caption drives the output rather than leaving it in doubt.
using ChannelCaptions = std::array<QString, 10>;

inline constexpr char AckByte = 0x55;

inline std::uint16_t outputValueOf(const ChannelCaptions& captions) {
    std::uint16_t value = 0;
    for (std::size_t n = 0; n < captions.size(); ++n) {
        if (captions[n] != QLatin1String("0")) {
            value = static_cast<std::uint16_t>(value | (1u << n));
        }
    }
    return value;
}

// Bits 9..8 first, then bits 7..0; nothing before, between or after.
inline std::array<char, 2> outputFrameOf(std::uint16_t value) {
    return {static_cast<char>((value >> 8) & 0x03), static_cast<char>(value & 0xFF)};
}

// Three upper-case hexadecimal digits, "000" to "3FF".
inline QString hexTextOf(std::uint16_t value) {
    return QStringLiteral("%1").arg(value, 3, 16, QLatin1Char('0')).toUpper();
}
