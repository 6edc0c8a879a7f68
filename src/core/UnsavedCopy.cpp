// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/UnsavedCopy.h"

#include "core/LocalText.h"
#include "core/WholeWrite.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Saves content to a new file in the user's data folder. keepUnsavedSequence() makes the folder,
// tries dated names until one can be created, then writes and syncs the content.
QString unsavedCopyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ondavel");
}

QString keepUnsavedSequence(const QByteArray& content, const QDateTime& now) {
    const QString folder = unsavedCopyFolder();
    if (!QDir().mkpath(folder))
        return {};
    const QString stem = folder + QStringLiteral("/non-enregistree-") +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first try has no number, the second ends in "-2.txt"; after 99 taken names the result is
    // empty.
    for (int number = 1; number < 100; ++number) {
        const QString path = number == 1 ? stem + QStringLiteral(".txt")
                                         : stem + QStringLiteral("-%1.txt").arg(number);
        // O_EXCL: never over a file already there.
        const int fd =
            ::open(toLocalBytes(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd == -1) {
            // Only a taken name is worth another number; a different error ends the search at
            // once.
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The sync runs only after a complete write, and the path is returned only if both
        // succeed.
        const bool written = writeWhole(fd, content) == 0 && ::fsync(fd) == 0;
        ::close(fd);
        return written ? path : QString();
    }
    return {};
}
