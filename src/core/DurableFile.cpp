// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/DurableFile.h"

#include "core/LocalText.h"
#include "core/WholeWrite.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Where a chain of symbolic links ends when its last one leads to no file yet: the name the new
// file is to take, so that the link stays a link, as for a link to an existing file. Nullopt for
// a loop, or a chain too long to follow.
std::optional<QByteArray> endOfLinks(QByteArray path) {
    constexpr int MostLinks = 40; // the system's own limit when it follows a path
    for (int followed = 0; followed < MostLinks; ++followed) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        QByteArray leadsTo(PATH_MAX, '\0');
        const ssize_t size = ::readlink(path.constData(), leadsTo.data(), std::size_t(PATH_MAX));
        if (size <= 0 || size >= PATH_MAX)
            return std::nullopt;
        leadsTo.truncate(size);
        path = leadsTo.startsWith('/') ? leadsTo : folderOf(path) + '/' + leadsTo;
    }
    return std::nullopt;
}

// A name beside the file that nothing else uses, for the content on its way to the file's name.
QByteArray nameBeside(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return path.left(slash + 1) + '.' + path.mid(slash + 1) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Gives `take` fresh random names beside path until it takes one (an O_EXCL open, a link: never
// someone else's file) or fails for another reason than the name being in use. Returns the name
// taken, or nothing with errno set.
template <typename Take> QByteArray takeNameBeside(const QByteArray& path, Take take) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = nameBeside(path);
        if (take(name))
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// Forces the names in the folder to disk.
bool syncFolder(const QByteArray& folder) {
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

mode_t modeOf(QFileDevice::Permissions permissions) {
    static const struct {
        QFileDevice::Permission permission;
        mode_t mode;
    } bits[] = {{QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
                {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
                {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
                {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
                {QFileDevice::ExeOther, S_IXOTH}};
    mode_t mode = 0;
    for (const auto& bit : bits)
        if (permissions.testFlag(bit.permission))
            mode |= bit.mode;
    return mode;
}

} // namespace

DurableFile::DurableFile(const QString& path) : target_(toLocalBytes(path)) {}

DurableFile::~DurableFile() {
    if (fd_ != -1)
        ::close(fd_);
    if (!ownName_.isEmpty())
        ::unlink(ownName_.constData());
}

bool DurableFile::open() {
    // A link keeps leading where it led: the new content goes to the file it names.
    if (char* resolved = ::realpath(target_.constData(), nullptr)) {
        target_ = resolved;
        std::free(resolved);
    } else if (errno == ENOENT) {
        const auto end = endOfLinks(target_);
        if (!end)
            return failed(ELOOP);
        target_ = *end;
    }
    struct stat existing {};
    const bool exists = ::stat(target_.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return failed(EISDIR);
    // A file the user may not write is not replaced behind its back by a rename.
    if (exists && ::access(target_.constData(), W_OK) != 0)
        return failed(errno);
    // Without a name until it is whole, so that a killed program leaves nothing behind; a file
    // system that cannot make such a file gets a hidden name of its own.
    fd_ = ::open(folderOf(target_).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ == -1 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        ownName_ = takeNameBeside(target_, [this](const QByteArray& name) {
            fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return fd_ != -1;
        });
    }
    if (fd_ == -1)
        return failed(errno);
    if (exists)
        ::fchmod(fd_, existing.st_mode & 07777);
    return true;
}

bool DurableFile::write(QByteArrayView bytes) {
    if (fd_ == -1)
        return failed(EBADF);
    const int error = writeWhole(fd_, bytes);
    return error == 0 || failed(error);
}

void DurableFile::setPermissions(QFileDevice::Permissions permissions) {
    if (fd_ != -1)
        ::fchmod(fd_, modeOf(permissions));
}

bool DurableFile::sync() {
    if (fd_ == -1)
        return failed(EBADF);
    return ::fsync(fd_) == 0 || failed(errno);
}

bool DurableFile::commit() {
    if (!sync() || !giveTheName())
        return false;
    ::close(fd_);
    fd_ = -1;
    return syncFolder(folderOf(target_)) || failed(errno);
}

// A new file takes its name in one link; an existing one is replaced by a rename, the content
// first linked under a name of its own when it has none.
bool DurableFile::giveTheName() {
    if (ownName_.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        const auto linkTo = [&](const QByteArray& name) {
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                            AT_SYMLINK_FOLLOW) == 0;
        };
        if (linkTo(target_))
            return true;
        if (errno != EEXIST)
            return failed(errno);
        ownName_ = takeNameBeside(target_, linkTo);
        if (ownName_.isEmpty())
            return failed(errno);
    }
    if (::rename(ownName_.constData(), target_.constData()) != 0)
        return failed(errno); // the destructor removes the content's own name
    ownName_.clear();
    return true;
}

int DurableFile::systemError() const {
    return error_;
}

QString DurableFile::errorString() const {
    return qt_error_string(error_);
}

bool DurableFile::failed(int error) {
    error_ = error;
    return false;
}

bool sameFileOnDisk(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(toLocalBytes(a).constData(), &first) == 0 &&
           ::stat(toLocalBytes(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
