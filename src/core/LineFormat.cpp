// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/LineFormat.h"

#include <algorithm>

double LineFormat::bitsPerCharacter() const {
    return 1 + dataBits + (parityBit ? 1 : 0) + stopBits;
}

LineFormat::Duration LineFormat::timeOf(qsizetype characters) const {
    // A rate of 0 would be a line that never delivers; no setting gives one, but a division by
    // zero is not the way to find out.
    const double bitsPerSecond = std::max<qint32>(baudRate, 1);
    return Duration(double(characters) * bitsPerCharacter() * 1000.0 / bitsPerSecond);
}
