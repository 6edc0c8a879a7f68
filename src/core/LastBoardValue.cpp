// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/LastBoardValue.h"

#include "core/LocalText.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps one short text file per device, written under a temporary name and then renamed into
// place. Saving and loading both start from lastBoardValuePath(), whose empty result, for want of
// an absolute runtime folder or of a device path, makes them give up before touching the disk.
// Loading accepts only a complete line that holds a hexadecimal value in range; anything else
// counts as no value.
QByteArray folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return {};
    return QByteArray(runtime) + "/ondavel";
}

} // namespace

QString lastBoardValuePath(const QString& devicePath) {
    const QByteArray dir = folder();
    if (dir.isEmpty() || devicePath.isEmpty())
        return {};
    return fromLocalBytes(dir + '/' + toLocalBytes(devicePath).toPercentEncoding({}, "."));
}

bool saveLastBoardValue(const QString& devicePath, OutputValue value) {
    const QString path = lastBoardValuePath(devicePath);
    if (path.isEmpty())
        return false;
    const QByteArray dir = folder();
    // The folder is there from the second save on, so EEXIST is no failure.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const QByteArray target = toLocalBytes(path);
    // A name of this process's own beside it, so that two programs never write one file.
    const QByteArray temporary = target + "~" + QByteArray::number(qint64(::getpid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray text = outputValueText(value).toLatin1() + '\n';
    // A short write counts as a failure too, or a truncated value would be renamed into place.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

std::optional<OutputValue> loadLastBoardValue(const QString& devicePath) {
    const QString path = lastBoardValuePath(devicePath);
    if (path.isEmpty())
        return std::nullopt;
    const int fd = ::open(toLocalBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[16];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    // The count is -1 on a read error, 0 for an empty file and 1 for a lone newline. Without a
    // final newline the line was cut short or is longer than the buffer. A file of "2A" and a
    // newline gives a count of 3, and "2A" is read as 42.
    if (count <= 1 || buffer[count - 1] != '\n')
        return std::nullopt;
    bool ok = false;
    const uint value = QByteArray(buffer, count - 1).toUInt(&ok, 16);
    if (!ok || value > MaxOutputValue)
        return std::nullopt;
    return OutputValue(value);
}
