// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/LineTiming.h"

#include "core/BoardAnswers.h"
#include "link/LineSettingNames.h"

double exchangeMilliseconds(const PortSettings& settings) {
    return BoardAnswers::exchangeTime(lineFormatOf(settings)).count();
}

QString lineSettingsText(const PortSettings& settings) {
    // The parity by its initial: N, O, E, M or S.
    return QStringLiteral("%1 bauds %2%3%4")
        .arg(settings.baudRate)
        .arg(settings.dataBits)
        .arg(QLatin1Char(settingName(ParityNames, settings.parity)[0]))
        .arg(QLatin1String(settingName(StopBitsNames, settings.stopBits)));
}
