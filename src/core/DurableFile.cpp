// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DurableFile::DurableFile(const QString& path) : file_(path) {}

// Unbuffered: with a buffer, the last write happens inside commit(), whose failure Qt 6.4 does
// not report, so a truncated file would replace the good one.
bool DurableFile::open() {
    return file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || failed();
}

bool DurableFile::write(QByteArrayView bytes) {
    return file_.write(bytes.data(), bytes.size()) == bytes.size() || failed();
}

void DurableFile::setPermissions(QFileDevice::Permissions permissions) {
    file_.setPermissions(permissions);
}

// Qt syncs at commit too, but does not say when that fails.
bool DurableFile::sync() {
    if (file_.error() != QFileDevice::NoError)
        return failed();
    if (::fsync(file_.handle()) != 0) {
        error_ = qt_error_string(errno);
        return false;
    }
    return true;
}

bool DurableFile::commit() {
    if (!sync())
        return false;
    if (!file_.commit())
        return failed();
    if (!syncFolderOf(file_.fileName())) {
        error_ = qt_error_string(errno);
        return false;
    }
    return true;
}

QString DurableFile::errorString() const {
    return error_;
}

bool DurableFile::failed() {
    error_ = file_.errorString();
    return false;
}

bool syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1)
        return false;
    // A file system that cannot sync a folder says so with EINVAL; its names are then as safe
    // as it can make them.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

bool sameFileOnDisk(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
