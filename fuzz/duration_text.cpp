// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The step duration's conversion against a plain statement of its rules: leading spaces, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X";
// nothing after the digits; the value must fit a signed 32-bit integer.
#include "FuzzInput.h"
#include "core/DurationText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<std::int64_t> expectedOf(const std::u16string& units) {
    std::string ascii;
    for (char16_t unit : units) {
        if (unit > 0x7F)
            return std::nullopt; // every accepted character is ASCII
        ascii.push_back(char(unit));
    }
    std::string_view rest = ascii;
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));

    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (rest.starts_with(prefix)) {
            base = 16;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    const std::string_view digits =
        base == 16 ? "0123456789abcdefABCDEF" : std::string_view("0123456789");
    if (rest.empty() || rest.find_first_not_of(digits) != std::string_view::npos)
        return std::nullopt;

    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    FuzzInput::expect(error == std::errc() && end == rest.data() + rest.size(), "reference");
    const std::int64_t value =
        negative ? -std::int64_t(std::min<std::uint64_t>(magnitude, std::uint64_t(1) << 40))
                 : std::int64_t(std::min<std::uint64_t>(magnitude, std::uint64_t(1) << 40));
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzInput::text(data, size);
    const std::optional<std::int64_t> expected = expectedOf(FuzzInput::units(text));
    const std::optional<qint32> result = durationFromText(text);

    FuzzInput::expect(result.has_value() == expected.has_value(), "accepted or refused");
    if (result)
        FuzzInput::expect(*result == *expected, "value");
    return 0;
}
