// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/SequenceFile.h"

#include <QByteArray>
#include <QString>

// A sequence read for the command line: from a file of any kind that can be read to its end
// (a pipe, a process substitution, a file of /proc whose size the system gives as 0), or from
// standard input for "-", then checked by the window's rules.
struct SequenceInput {
    SequenceFile::ReadResult result;
    // What was read, at most one byte past the largest valid file.
    QByteArray bytes;
    // The size the system gives for a regular file too large to be read; -1 otherwise.
    qint64 declaredSize = -1;
    // Why the file could not be opened or read (errno); 0 when it was.
    int systemError = 0;
};

SequenceInput readSequence(const QString& path);

// The file as messages name it: standard input for "-".
QString displayName(const QString& path);
