// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

#include <QString>

#include <variant>

// Why a typed value was refused: the caption and the text of its box.
struct HexEntryError {
    QString caption;
    QString text;
    friend bool operator==(const HexEntryError&, const HexEntryError&) = default;
};

// Checks the text typed in "Sorties [Hex.]": exactly three upper-case hexadecimal digits, at
// most 3FF. Only the first fault is reported: the length, then each position from the left, then
// the range.
std::variant<OutputValue, HexEntryError> checkHexEntry(const QString& text);
