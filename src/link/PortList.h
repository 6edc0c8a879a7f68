// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

// The ports offered to the user: those the system reports and the stable names under
// /dev/serial/by-id (a USB adapter's ttyUSB number changes when it is plugged in again).
QStringList availablePortNames();
// The port list from both sources: sorted, each name once.
QStringList portChoices(QStringList reported, const QStringList& byId);
