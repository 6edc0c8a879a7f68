// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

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

} // namespace FuzzInput
