// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The check of the typed hexadecimal value against a plain statement of its rules: exactly
// three characters, each "0".."9" or "A".."F", value at most 3FF; the length is tested first,
// then the positions from the left, then the range, and only the first fault is reported.
#include "FuzzInput.h"
#include "core/HexEntryCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

struct Expected {
    const char* caption; // nullptr when accepted
    const char* text;
    int value;
};

// A pair of surrogates is one character; so is a lone surrogate.
std::vector<char32_t> characters(const std::u16string& units) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() &&
                          units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (pair) {
            result.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            result.push_back(unit);
        }
    }
    return result;
}

Expected expectedOf(const std::u16string& units) {
    const std::vector<char32_t> typed = characters(units);
    if (typed.size() != 3)
        return {"Erreur 01", "Valeur hexadécimale non valide (3 chiffres) !", -1};
    const char* const positionCaptions[] = {"Erreur 02", "Erreur 03", "Erreur 04"};
    for (std::size_t position = 0; position < 3; ++position) {
        const char32_t c = typed[position];
        if (c < U'0' || (c > U'9' && (c < U'A' || c > U'F')))
            return {positionCaptions[position], "Valeur hexadécimale non valide !", -1};
    }
    const std::string_view digits = "0123456789ABCDEF";
    int value = 0;
    for (char32_t c : typed)
        value = value * 16 + int(digits.find(char(c)));
    if (value > 1023)
        return {"Erreur 05", "La valeur doit être comprise entre 000 et 3FF", -1};
    return {nullptr, nullptr, value};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzInput::text(data, size);
    const Expected expected = expectedOf(FuzzInput::units(text));
    const auto checked = checkHexEntry(text);

    if (!expected.caption) {
        FuzzInput::expect(std::holds_alternative<OutputValue>(checked), "accepted");
        const OutputValue value = std::get<OutputValue>(checked);
        FuzzInput::expect(value == expected.value, "value");
        // The field keeps what was typed: it must be the value's own three digits.
        FuzzInput::expect(outputValueText(value) == text, "typed text is the value's text");
        return 0;
    }
    FuzzInput::expect(std::holds_alternative<HexEntryError>(checked), "refused");
    const HexEntryError& error = std::get<HexEntryError>(checked);
    FuzzInput::expect(error.caption == QString::fromUtf8(expected.caption), "caption");
    FuzzInput::expect(error.text == QString::fromUtf8(expected.text), "message");
    return 0;
}
