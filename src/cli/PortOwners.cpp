// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/PortOwners.h"

#include "core/LocalText.h"
#include "link/DevicePath.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const QString PortSuffix = QStringLiteral(".port");

// The port a daemon's file names; empty when it cannot be read.
QString portIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One line; more would be no file of a daemon's.
    return fromLocalBytes(file.read(4096)).section(u'\n', 0, 0).trimmed();
}

} // namespace

int connectToSocket(const QString& path) {
    const QByteArray name = toLocalBytes(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return -ENAMETOOLONG;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    return fd;
}

namespace {

// Whether a daemon is behind the socket; one this user may not reach is there all the same.
bool answers(PortOwner& owner) {
    const int fd = connectToSocket(owner.socketPath);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (fd == -EACCES || fd == -EPERM) {
        owner.reachable = false;
        return true;
    }
    // A full backlog is a daemon that is there; refused or gone, one that did not end cleanly.
    return fd == -EAGAIN;
}

} // namespace

QStringList PortOwners::usualFolders() {
    QStringList folders;
    // Only an absolute folder: a relative one would be wherever the command was started.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/'))
        folders << runtime + QStringLiteral("/ondavel");
    folders << QStringLiteral("/run/ondavel");
    return folders;
}

PortOwners::PortOwners(QStringList folders) : folders_(std::move(folders)) {}

QList<PortOwner> PortOwners::live() const {
    QList<PortOwner> owners;
    QSet<QString> ids;
    for (const QString& folder : folders_) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({u'*' + PortSuffix}, QDir::Files | QDir::System, QDir::Name);
        for (const QString& name : names) {
            PortOwner owner;
            owner.id = name.chopped(PortSuffix.size());
            owner.port = portIn(dir.filePath(name));
            owner.socketPath = dir.filePath(owner.id + QStringLiteral(".sock"));
            if (owner.id.isEmpty() || owner.port.isEmpty() || ids.contains(owner.id))
                continue;
            // A stale pair in the first folder does not hide a live daemon of that id in the next.
            if (!answers(owner))
                continue;
            ids << owner.id;
            owners << owner;
        }
    }
    return owners;
}

std::optional<PortOwner> PortOwners::holding(const QString& port) const {
    const QString device = devicePath(port);
    for (const PortOwner& owner : live()) {
        if (devicePath(owner.port) == device)
            return owner;
    }
    return std::nullopt;
}

std::optional<PortOwner> PortOwners::withId(const QString& id) const {
    for (const PortOwner& owner : live()) {
        if (owner.id == id)
            return owner;
    }
    return std::nullopt;
}

QString heldByOwnerText(const QString& port) {
    const auto owner = PortOwners().holding(port);
    if (!owner)
        return {};
    return QStringLiteral(" ; c'est le démon « %1 » : sans --direct, ondavel-cli passe par lui "
                          "(ou par --via %1)")
        .arg(owner->id);
}
