// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// The step duration as typed, read as a signed 32-bit integer: leading spaces, an optional sign,
// then decimal digits, or hexadecimal digits after "$", "x" or "0x" (either case). Anything else
// is not a number: an empty text, a sign or prefix without digits, any trailing character
// (a space too), and a value outside -2147483648..2147483647. Hexadecimal digits denote the
// same number as decimal ones would, so "$FFFFFFFF" is 4294967295 and out of range rather than -1.
std::optional<qint32> durationFromText(QStringView text);
