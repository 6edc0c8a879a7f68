// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/RecordFile.h"

#include "core/LocalText.h"
#include "core/WholeWrite.h"
#include "link/SystemErrorText.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A record this program wrote begins with the date and the version line of its VCD header:
// only such a file is written over.
bool isRecord(int fd) {
    char head[256];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got <= 0)
        return false;
    const QByteArrayView start(head, got);
    return start.startsWith("$date ") && start.contains("\n$version Ondavel ");
}

} // namespace

RecordFile::~RecordFile() {
    close();
}

std::optional<QString> RecordFile::open(const QString& folder, const QString& name,
                                        const QString& sequencePath) {
    close();
    const QString path = QDir(folder).filePath(name);
    // Not emptied yet: a refusal leaves a file of that name as it was. Never blocked on a FIFO.
    const int fd = ::open(toLocalBytes(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd == -1) {
        const int error = errno;
        if (error == ELOOP)
            return QStringLiteral("relevé « %1 » refusé : c'est un lien symbolique ; seul un "
                                  "fichier du dossier des relevés est accepté")
                .arg(name);
        return QStringLiteral("relevé « %1 » impossible à écrire dans %2 (%3)")
            .arg(name, folder, systemErrorText(error));
    }
    struct stat info {};
    struct stat sequence {};
    QString refusal;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        refusal =
            QStringLiteral("relevé « %1 » refusé : ce n'est pas un fichier ordinaire").arg(name);
    else if (::stat(toLocalBytes(sequencePath).constData(), &sequence) == 0 &&
             sequence.st_dev == info.st_dev && sequence.st_ino == info.st_ino)
        refusal = QStringLiteral("relevé « %1 » refusé : c'est le fichier de la séquence jouée")
                      .arg(name);
    else if (info.st_size > 0 && !isRecord(fd))
        refusal = QStringLiteral("relevé « %1 » refusé : un fichier qui n'est pas un relevé porte "
                                 "ce nom")
                      .arg(name);
    if (!refusal.isEmpty()) {
        ::close(fd);
        return refusal;
    }
    // O_NONBLOCK only kept the opening from waiting on a FIFO; a regular file's writes are
    // whole either way.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    path_ = path;
    return std::nullopt;
}

int RecordFile::truncate() {
    written_ = 0;
    full_ = false;
    return ::ftruncate(fd_, 0) == 0 ? 0 : errno;
}

int RecordFile::write(QByteArrayView bytes) {
    if (fd_ == -1)
        return EBADF;
    if (full_)
        return 0;
    const QByteArray last = QByteArrayLiteral("$comment releve arrete : taille maximale de ") +
                            QByteArray::number(limit_) + " octets atteinte $end\n";
    if (written_ + bytes.size() + last.size() > limit_) {
        full_ = true;
        return writeWhole(fd_, last);
    }
    written_ += bytes.size();
    return writeWhole(fd_, bytes);
}

int RecordFile::close() {
    if (fd_ == -1)
        return 0;
    int error = ::fdatasync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && error == 0 && errno != EINTR)
        error = errno;
    fd_ = -1;
    return error;
}
