// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/HexEntryCheck.h"

#include <QList>

#include <array>

namespace {

constexpr int DigitCount = 3;

// The value of an upper-case hexadecimal digit, or -1.
int digitValue(uint c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    return -1;
}

HexEntryError badLength() {
    return {QStringLiteral("Erreur 01"),
            QStringLiteral("Valeur hexadécimale non valide (3 chiffres) !")};
}

// Each position has its own number, so the user knows which digit is wrong.
HexEntryError badDigit(int position) {
    static const std::array<QString, DigitCount> captions{
        QStringLiteral("Erreur 02"), QStringLiteral("Erreur 03"), QStringLiteral("Erreur 04")};
    return {captions.at(static_cast<std::size_t>(position)),
            QStringLiteral("Valeur hexadécimale non valide !")};
}

HexEntryError outOfRange() {
    return {QStringLiteral("Erreur 05"),
            QStringLiteral("La valeur doit être comprise entre 000 et 3FF")};
}

} // namespace

std::variant<OutputValue, HexEntryError> checkHexEntry(const QString& text) {
    // Counted in characters as the user sees them, so that a character outside the basic
    // plane is one character, not two.
    const QList<uint> characters = text.toUcs4();
    if (characters.size() != DigitCount)
        return badLength();
    int value = 0;
    for (int position = 0; position < DigitCount; ++position) {
        const int digit = digitValue(characters.at(position));
        if (digit < 0)
            return badDigit(position);
        value = value * 16 + digit;
    }
    if (value > MaxOutputValue)
        return outOfRange();
    return static_cast<OutputValue>(value);
}
