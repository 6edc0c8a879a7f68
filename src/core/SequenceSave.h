// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Saving a sequence so that nothing already on disk is lost: the file's current content is
// kept as its backup, and the new content replaces the file in one step or not at all.
namespace SequenceFile {

enum class SaveFailure {
    None,
    Backup, // the current content could not be kept: nothing was written
    Write,  // the new content could not be written: the file is as it was
};

// The backup of a file: beside it, named after the file without its extension, then ".BAK"
// ("seq.txt" -> "seq.BAK", "seq" -> "seq.BAK"). A name starting with its only dot has no
// extension (".seq" -> ".seq.BAK").
QString backupPath(const QString& path);

// Writes content as the file path. An existing file's content first becomes its backup,
// replacing any older backup; a file named as its own backup ("seq.BAK") is replaced without one.
SaveFailure save(const QString& path, const QByteArray& content);

} // namespace SequenceFile
