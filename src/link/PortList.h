// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The name, first in the list, that stands for the board simulated inside the program: chosen as
// the port, it is opened instead of a device.
QString simulatedBoardName();

// The ports offered to the user: the simulated board, then those the system reports and the
// stable names under /dev/serial/by-id (a USB adapter's ttyUSB number changes when it is plugged
// in again).
QStringList availablePortNames();
// The port list from both sources: sorted, each name once.
QStringList portChoices(QStringList reported, const QStringList& byId);
