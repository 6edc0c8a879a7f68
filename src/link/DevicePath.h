// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The device a port name stands for: a bare name ("ttyUSB0") is looked up under /dev, as the
// serial port library does, and links (/dev/serial/by-id/..., a symlink of one's own) and
// "/../" are followed to the device itself. One device has one path, so that it has one lock
// file whatever name each program opened it by. A name that leads nowhere is given back as it
// would be looked up, for the message that says so.
QString devicePath(const QString& port);

// The lock file the serial port library takes for a device ("/dev/pts/2" -> "LCK..pts_2"),
// without its folder.
QString lockFileName(const QString& devicePath);

// The lock file held on the device, where it really is; empty when none is there.
QString heldLockFile(const QString& devicePath);
