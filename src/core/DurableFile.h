// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

// A file's new content, written beside it, that takes the file's name in one step once it is on
// disk. Whether the program is killed, the disk fails or the power goes, the name then leads to
// the whole former content or the whole new one; until commit() nothing under the name changes,
// and a file that is not committed leaves nothing behind. The name is taken as the user gave it,
// byte for byte (see LocalText.h): the system's calls are made here rather than through
// QSaveFile, which encodes names itself and would write café.txt in Latin-1 under another name.
class DurableFile {
public:
    explicit DurableFile(const QString& path);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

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
    // What failed last: the system's error code, and its text as the system says it.
    int systemError() const;
    QString errorString() const;

private:
    bool failed(int error);
    bool giveTheName();

    QByteArray target_; // the name the content takes, links followed
    int fd_ = -1;
    QByteArray ownName_; // the content's name while it has one of its own
    int error_ = 0;
};

// Whether two names lead to one file on disk (following links). Not by canonical paths: those
// cannot always be had (a folder seen through another process's /proc/<pid>/root, for one), and
// QFileInfo takes two that cannot be had for the same file.
bool sameFileOnDisk(const QString& a, const QString& b);
