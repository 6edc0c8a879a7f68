// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "link/PortList.h"

namespace {

QString field(QString text) {
    text.replace(u'\t', u' ');
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

int runPorts(const Plan&) {
    QStringList lines;
    for (const ReportedPort& port : reportedPorts()) {
        const QString ids = port.vendorId && port.productId
                                ? QStringLiteral("%1:%2")
                                      .arg(*port.vendorId, 4, 16, QLatin1Char('0'))
                                      .arg(*port.productId, 4, 16, QLatin1Char('0'))
                                : QString();
        lines << QStringList{port.path, field(port.stableName), field(port.description),
                             field(port.manufacturer), field(ids)}
                     .join(u'\t');
    }
    lines.sort();
    for (const QString& line : lines) {
        if (!printOut(line))
            break; // said once, at the end
    }
    return ExitDone;
}
