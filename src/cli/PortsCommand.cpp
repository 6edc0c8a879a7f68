// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

namespace {

QString field(QString text) {
    text.replace(u'\t', u' ');
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The device each stable name under /dev/serial/by-id stands for.
QHash<QString, QString> stableNames() {
    QHash<QString, QString> byDevice;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& entry :
         byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device = entry.canonicalFilePath();
        if (!device.isEmpty() && !byDevice.contains(device))
            byDevice.insert(device, entry.absoluteFilePath());
    }
    return byDevice;
}

} // namespace

int runPorts() {
    const QHash<QString, QString> byId = stableNames();
    QStringList lines;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString device = info.systemLocation();
        const QString ids = info.hasVendorIdentifier() && info.hasProductIdentifier()
                                ? QStringLiteral("%1:%2")
                                      .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                                      .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'))
                                : QString();
        lines << QStringList{device, field(byId.value(QFileInfo(device).canonicalFilePath())),
                             field(info.description()), field(info.manufacturer()), field(ids)}
                     .join(u'\t');
    }
    lines.sort();
    for (const QString& line : lines) {
        if (!printOut(line))
            break; // said once, at the end
    }
    return ExitDone;
}
