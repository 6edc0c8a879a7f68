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

// A file written as a run goes, so that a run cut short leaves what it wrote: standard output for
// "-", else the named file, created or emptied as a shell's > does (a FIFO or a terminal written
// through). The descriptor, or minus the system's error code.
int openGrowingOutput(const QString& path);
// Puts a regular file's content on disk, then closes it (never standard output); the system's
// error code of what failed, or 0.
int closeGrowingOutput(int fd);

// An output of a command: its option, the name it was given, and what it holds, as the refusal
// to write it over the sequence names it ("l'image").
struct NamedOutput {
    const char* option;
    const QString& target;
    const char* whatItHolds;
};
// An output written over the sequence it comes from would lose the sequence: said, and true.
bool writesOverTheSequence(const NamedOutput& output, const QString& sequence);
// Says that `path` could not be written, with the system's reason.
void sayUnwritable(const QString& path, int error);
