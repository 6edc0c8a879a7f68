// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/LineTiming.h"

#include "core/BoardModel.h"

namespace {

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

double exchangeMilliseconds(const PortSettings& settings) {
    return BoardModel::exchangeTime(lineFormatOf(settings)).count();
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
