// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A serial port the system reports.
struct ReportedPort {
    QString path; // "/dev/ttyUSB0"
    QString name; // "ttyUSB0"
    // Its stable name under /dev/serial/by-id (a USB adapter's ttyUSB number changes when it is
    // plugged in again); empty when it has none.
    QString stableName;
    QString description;
    QString manufacturer;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
};

// The ports the system reports. Pseudo-terminals are not among them.
QList<ReportedPort> reportedPorts();

// The name, first in the list, that stands for the board simulated inside the program: chosen as
// the port, it is opened instead of a device.
QString simulatedBoardName();

// The ports offered to the user: the simulated board, then those the system reports and every
// stable name under /dev/serial/by-id.
QStringList availablePortNames();
// The port list from both sources: sorted, each name once.
QStringList portChoices(QStringList reported, const QStringList& byId);
