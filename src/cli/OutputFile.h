// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>

// Writes bytes to the file a user named for them, under that name byte for byte. An existing
// node that is not a regular file (a FIFO, a terminal, /dev/null, /dev/stdout) is written in
// place: a file renamed over it would replace the node. A regular file, or a new one, is replaced
// in one step once its new content is on disk, so that a failure leaves its former content
// whole. Returns the system's error code of what failed, or 0.
int writeOutputFile(const QString& path, QByteArrayView bytes);
