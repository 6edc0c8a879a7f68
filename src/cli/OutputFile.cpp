// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/OutputFile.h"

#include "cli/Console.h"
#include "link/SystemErrorText.h"

#include "core/DurableFile.h"
#include "core/LocalText.h"
#include "core/WholeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A name under /dev or /proc leads to what the system makes of it (/dev/stdout may be a link to
// the regular file the shell redirected to): never a folder to put a file of one's own in.
bool writtenInPlace(const QByteArray& path) {
    if (path.startsWith("/dev/") || path.startsWith("/proc/"))
        return true;
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Truncated as a shell's > does: /dev/stdout may lead to a regular file.
int writeInPlace(const QByteArray& path, QByteArrayView bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd == -1)
        return errno;
    const int error = writeWhole(fd, bytes);
    ::close(fd);
    return error;
}

} // namespace

int writeOutputFile(const QString& path, QByteArrayView bytes) {
    const QByteArray name = toLocalBytes(path);
    if (writtenInPlace(name))
        return writeInPlace(name, bytes);
    DurableFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        return file.systemError();
    return 0;
}

int openGrowingOutput(const QString& path) {
    if (path == u"-")
        return STDOUT_FILENO;
    const int fd =
        ::open(toLocalBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd == -1 ? -errno : fd;
}

int closeGrowingOutput(int fd) {
    if (fd == STDOUT_FILENO)
        return 0;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

bool writesOverTheSequence(const NamedOutput& output, const QString& sequence) {
    if (output.target.isEmpty() || output.target == u"-" || sequence == u"-" ||
        !sameFileOnDisk(output.target, sequence))
        return false;
    printError(QStringLiteral("%1 « %2 » est le fichier de la séquence : %3 le remplacerait ; "
                              "choisissez un autre nom")
                   .arg(QLatin1String(output.option), output.target,
                        QString::fromUtf8(output.whatItHolds)));
    return true;
}

void sayUnwritable(const QString& path, int error) {
    printError(QStringLiteral("impossible d'écrire %1 (%2) : vérifiez le dossier et ses droits")
                   .arg(path, systemErrorText(error)));
}
