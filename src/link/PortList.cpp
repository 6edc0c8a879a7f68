// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/PortList.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

#include <utility>

namespace {

// The entries of /dev/serial/by-id, by name.
QFileInfoList stableNames() {
    // The entries are links to character devices, which QDir lists only with the System flag. A
    // missing directory gives an empty list.
    return QDir(QStringLiteral("/dev/serial/by-id"))
        .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

QList<ReportedPort> reportedPorts() {
    // The device each stable name stands for; the first name of a device by name order.
    QHash<QString, QString> byDevice;
    for (const QFileInfo& entry : stableNames()) {
        const QString device = entry.canonicalFilePath();
        // A link whose target is gone has an empty canonical path and is left out. The entries
        // come sorted, so keeping the first one met makes the choice the same at each call.
        if (!device.isEmpty() && !byDevice.contains(device))
            byDevice.insert(device, entry.absoluteFilePath());
    }
    QList<ReportedPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // The location is made canonical like the keys of byDevice, or the two could differ for
        // one device. A port without a stable name gets an empty string from value().
        ReportedPort port{info.systemLocation(),
                          info.portName(),
                          byDevice.value(QFileInfo(info.systemLocation()).canonicalFilePath()),
                          info.description(),
                          info.manufacturer(),
                          std::nullopt,
                          std::nullopt};
        // Qt returns 0 for an identifier it does not have; asking first keeps "none" (nullopt)
        // apart from a real 0.
        if (info.hasVendorIdentifier())
            port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.productId = info.productIdentifier();
        ports << port;
    }
    return ports;
}

QString simulatedBoardName() {
    return QStringLiteral("Carte simulée");
}

QStringList availablePortNames() {
    QStringList reported;
    for (const ReportedPort& port : reportedPorts())
        reported << port.name;
    // Links are not resolved here: two stable names of one device are both offered, beside its
    // port name.
    QStringList byId;
    for (const QFileInfo& entry : stableNames())
        byId << entry.absoluteFilePath();
    // The simulated board is put in front after the sort, which would otherwise move it among the
    // others.
    return QStringList{simulatedBoardName()} + portChoices(std::move(reported), byId);
}

QStringList portChoices(QStringList reported, const QStringList& byId) {
    reported << byId;
    // Plain character order: full paths come before bare names, as "/" sorts before letters, and
    // ttyUSB10 comes before ttyUSB2.
    reported.sort(Qt::CaseSensitive);
    reported.removeDuplicates();
    return reported;
}
