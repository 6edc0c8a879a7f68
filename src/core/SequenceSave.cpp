// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/SequenceSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace SequenceFile {

namespace {

// Opens unbuffered: with a buffer, the last write happens inside commit(), whose failure
// Qt 6.4 does not report, so a truncated file would replace the good one.
bool openForWriting(QSaveFile& file) {
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Forces the content to disk and reports a late failure (a full disk on some file systems
// only shows then), before anything is renamed.
bool syncToDisk(QSaveFile& file) {
    return file.error() == QFileDevice::NoError && ::fsync(file.handle()) == 0;
}

// Whether two names lead to one file on disk. Not by canonical paths: those cannot always be
// had (a folder seen through another process's /proc/<pid>/root, for one), and QFileInfo takes
// two that cannot be had for the same file.
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Copies the file's content to its backup name; an older backup is only replaced once the
// copy is complete.
bool keepBackup(const QString& path) {
    const QString backup = backupPath(path);
    // A link to the file under the backup's name: the copy would land on the file itself.
    if (sameFile(backup, path))
        return false;

    QFile current(path);
    QSaveFile copy(backup);
    if (!current.open(QIODevice::ReadOnly) || !openForWriting(copy))
        return false;
    copy.setPermissions(current.permissions());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 count = current.read(buffer, qint64(sizeof buffer));
        if (count < 0)
            return false;
        if (count == 0)
            break;
        if (copy.write(buffer, count) != count)
            return false;
    }
    return syncToDisk(copy) && copy.commit();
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
    // The new content goes to a temporary file beside the chosen one, which takes the
    // chosen name only at commit; destroying an uncommitted QSaveFile discards it.
    QSaveFile file(path);
    if (!openForWriting(file) || file.write(content) != content.size() || !syncToDisk(file))
        return SaveFailure::Write;
    if (QFileInfo(path).isFile() && !isOwnBackup(path) && !keepBackup(path))
        return SaveFailure::Backup;
    return file.commit() ? SaveFailure::None : SaveFailure::Write;
}

} // namespace SequenceFile
