// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <chrono>

// What the time of a character on a serial line depends on: its speed, and how each character is
// framed (a start bit, the data bits, a parity bit if any, the stop bits).
struct LineFormat {
    using Duration = std::chrono::duration<double, std::milli>;

    qint32 baudRate = 9600;
    int dataBits = 8;
    bool parityBit = false;
    double stopBits = 1;

    double bitsPerCharacter() const;
    // The time `characters` characters take, one after the other with no gap.
    Duration timeOf(qsizetype characters) const;
};
