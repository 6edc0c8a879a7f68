// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/LineTiming.h"

namespace {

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

QChar parityLetter(Parity parity) {
    switch (parity) {
    case Parity::Odd:
        return u'O';
    case Parity::Even:
        return u'E';
    case Parity::Mark:
        return u'M';
    case Parity::Space:
        return u'S';
    case Parity::None:
        break;
    }
    return u'N';
}

} // namespace

double characterBits(const PortSettings& settings) {
    const int parityBits = settings.parity == Parity::None ? 0 : 1;
    return 1 + settings.dataBits + parityBits + stopBitCount(settings.stopBits);
}

double exchangeMilliseconds(const PortSettings& settings) {
    return (FrameCharacters + AnswerCharacters) * characterBits(settings) * 1000.0 /
           settings.baudRate;
}

QString lineSettingsText(const PortSettings& settings) {
    const QString stop = settings.stopBits == StopBits::OneAndHalf ? QStringLiteral("1.5")
                         : settings.stopBits == StopBits::Two      ? QStringLiteral("2")
                                                                   : QStringLiteral("1");
    return QStringLiteral("%1 bauds %2%3%4")
        .arg(settings.baudRate)
        .arg(settings.dataBits)
        .arg(parityLetter(settings.parity))
        .arg(stop);
}
