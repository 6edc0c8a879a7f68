// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// A file's new content, written beside it, that takes the file's name in one step once it is on
// disk. Whether the program is killed, the disk fails or the power goes, the name then leads to
// the whole former content or the whole new one; until commit() nothing under the name changes,
// and a file that is not committed leaves nothing behind.
class DurableFile {
public:
    explicit DurableFile(const QString& path);

    bool open();
    bool write(QByteArrayView bytes);
    void setPermissions(QFileDevice::Permissions permissions);
    // Forces the content written so far to disk: a failure the disk reports late (a full one,
    // a pulled stick) shows here, before anything is renamed.
    bool sync();
    // Syncs, gives the content the file's name and syncs the folder, so that the new name itself
    // survives a power cut. False when any of it failed: the name may then lead to either
    // content, each whole.
    bool commit();
    // What failed last, as the system says it.
    QString errorString() const;

private:
    bool failed();

    QSaveFile file_;
    QString error_;
};

// Forces the names in the folder of path to disk.
bool syncFolderOf(const QString& path);

// Whether two names lead to one file on disk (following links). Not by canonical paths: those
// cannot always be had (a folder seen through another process's /proc/<pid>/root, for one), and
// QFileInfo takes two that cannot be had for the same file.
bool sameFileOnDisk(const QString& a, const QString& b);
