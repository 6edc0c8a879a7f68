// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/SequenceSave.h"

#include "core/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SequenceFile {

namespace {

// Copies the file's content to its backup name; an older backup is only replaced once the
// copy is complete.
bool keepBackup(const QString& path) {
    const QString backup = backupPath(path);
    // A link to the file under the backup's name: the copy would land on the file itself.
    if (sameFileOnDisk(backup, path))
        return false;

    QFile current(path);
    DurableFile copy(backup);
    if (!current.open(QIODevice::ReadOnly) || !copy.open())
        return false;
    copy.setPermissions(current.permissions());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 count = current.read(buffer, qint64(sizeof buffer));
        if (count < 0)
            return false;
        if (count == 0)
            break;
        if (!copy.write(QByteArrayView(buffer, count)))
            return false;
    }
    // Synced before the file's own rename: the backup must outlive the content it keeps.
    return copy.commit();
}

// "seq.BAK" is its own backup name: there is no other name to keep its former content under.
bool isOwnBackup(const QString& path) {
    return QFileInfo(backupPath(path)).fileName() == QFileInfo(path).fileName();
}

} // namespace

QString backupPath(const QString& path) {
    const QFileInfo info(path);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return info.absoluteDir().filePath(name + QStringLiteral(".BAK"));
}

SaveFailure save(const QString& path, const QByteArray& content) {
    // The new content is on disk before the backup is touched, so that a full disk leaves the
    // former backup too as it was; it takes the chosen name only once the backup is safe.
    DurableFile file(path);
    if (!file.open() || !file.write(content) || !file.sync())
        return SaveFailure::Write;
    if (QFileInfo(path).isFile() && !isOwnBackup(path) && !keepBackup(path))
        return SaveFailure::Backup;
    return file.commit() ? SaveFailure::None : SaveFailure::Write;
}

} // namespace SequenceFile
