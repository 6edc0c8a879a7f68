// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QtGlobal>

// Reads `fd` to its end, or to one byte past `limit`, appending to `bytes`: a file larger than
// what its reader takes is known as such without being read whole (a pipe or a device may never
// end). Returns the system's error number when it refuses, or 0.
int readUpTo(int fd, qint64 limit, QByteArray& bytes);
