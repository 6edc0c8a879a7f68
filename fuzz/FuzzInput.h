// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"

#include <QString>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzInput {

// Stops the run so that libFuzzer keeps the input: a wrong answer counts like a crash.
inline void expect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "wrong answer: %s\n", what);
        std::abort();
    }
}

// What a user could type: the bytes as UTF-8, or, after a UTF-16LE byte order mark, as
// UTF-16 code units, so that lone surrogates come up too.
inline QString text(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        QString units;
        for (std::size_t i = 2; i + 1 < size; i += 2)
            units.append(QChar(char16_t(data[i] | data[i + 1] << 8)));
        return units;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline std::u16string units(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

// The groups and the dead time of a profile, from the first four bytes of an input, as the
// targets of the rules and their corpus write them: two bits a channel in bytes 0 to 2 (its
// group, 1 to 3; 0: none; a group of one channel is left out), then the dead time in 4 ms.
inline BoardProfile profileGroups(const std::uint8_t* data) {
    BoardProfile profile;
    const std::uint32_t groupBits = data[0] | data[1] << 8 | (data[2] & 0x0F) << 16;
    for (int g = 1; g <= 3; ++g) {
        BoardProfile::Group group{QStringLiteral("g%1").arg(g), 0};
        for (int c = 0; c < BoardProfile::ChannelCount; ++c)
            if (((groupBits >> (2 * c)) & 3u) == std::uint32_t(g))
                group.channels |= OutputValue(1u << c);
        if (std::popcount(unsigned(group.channels)) >= 2)
            profile.groups.push_back(group);
    }
    profile.deadTime = data[3] * 4;
    return profile;
}

} // namespace FuzzInput
