// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/PortOwners.h"
#include "link/DevicePath.h"
#include "link/PortList.h"

namespace {

// Lists the serial ports as tab-separated lines of six columns, the last one naming the daemon
// that holds the port. Text that comes from the device has its tabs replaced and is never left
// empty, so the columns stay in place. Daemons are taken off a list as their ports are met, and
// those that remain get lines of their own before everything is sorted and printed.
QString field(QString text) {
    text.replace(u'\t', u' ');
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

int runPorts(const Plan&) {
    // The daemon holding each port; one holding a port the system does not list (a
    // pseudo-terminal) gets a line of its own.
    QList<PortOwner> owners = PortOwners().live();
    const auto ownerOf = [&](const QString& path) {
        const QString device = devicePath(path);
        for (qsizetype i = 0; i < owners.size(); ++i) {
            if (devicePath(owners[i].port) == device)
                return owners.takeAt(i).id;
        }
        return QStringLiteral("-");
    };
    QStringList lines;
    for (const ReportedPort& port : reportedPorts()) {
        // Both numbers or neither, each padded to four hexadecimal digits: 1027 is shown as 0403.
        const QString ids = port.vendorId && port.productId
                                ? QStringLiteral("%1:%2")
                                      .arg(*port.vendorId, 4, 16, QLatin1Char('0'))
                                      .arg(*port.productId, 4, 16, QLatin1Char('0'))
                                : QString();
        lines << QStringList{port.path,
                             field(port.stableName),
                             field(port.description),
                             field(port.manufacturer),
                             field(ids),
                             ownerOf(port.path)}
                     .join(u'\t');
    }
    // Must come after the loop above: until ownerOf() has removed the matched daemons, they would
    // be listed twice.
    for (const PortOwner& owner : owners)
        lines << QStringList{owner.port,          QStringLiteral("-"), QStringLiteral("-"),
                             QStringLiteral("-"), QStringLiteral("-"), owner.id}
                     .join(u'\t');
    lines.sort();
    for (const QString& line : lines) {
        if (!printOut(line))
            break; // said once, at the end
    }
    return ExitDone;
}
