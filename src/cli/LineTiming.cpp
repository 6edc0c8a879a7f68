// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/LineTiming.h"

#include "link/LineSettingNames.h"

namespace {

// An exchange is counted as three characters on the wire, two out and one back, with no allowance
// for the time the board takes to answer.
constexpr int FrameCharacters = 2;
constexpr int AnswerCharacters = 1;

double stopBitCount(StopBits stopBits) {
    switch (stopBits) {
    case StopBits::OneAndHalf:
        return 1.5;
    case StopBits::Two:
        return 2;
    case StopBits::One:
        break;
    }
    return 1;
}

} // namespace

// The leading 1 is the start bit. With 8 data bits, even parity and two stop bits a character
// takes 1 + 8 + 1 + 2 = 12 bits.
double characterBits(const PortSettings& settings) {
    const int parityBits = settings.parity == Parity::None ? 0 : 1;
    return 1 + settings.dataBits + parityBits + stopBitCount(settings.stopBits);
}

// At 9600 bauds with 8 data bits, no parity and one stop bit: 3 * 10 * 1000 / 9600 = 3.125 ms.
double exchangeMilliseconds(const PortSettings& settings) {
    return (FrameCharacters + AnswerCharacters) * characterBits(settings) * 1000.0 /
           settings.baudRate;
}

QString lineSettingsText(const PortSettings& settings) {
    // The parity by its initial: N, O, E, M or S.
    return QStringLiteral("%1 bauds %2%3%4")
        .arg(settings.baudRate)
        .arg(settings.dataBits)
        .arg(QLatin1Char(settingName(ParityNames, settings.parity)[0]))
        .arg(QLatin1String(settingName(StopBitsNames, settings.stopBits)));
}
