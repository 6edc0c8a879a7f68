// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/LocalDoor.h"

#include "core/LocalText.h"
#include "core/WholeWrite.h"
#include "link/SystemErrorText.h"
#include "mqtt/DoorClient.h"
#include "mqtt/Log.h"
#include "mqtt/PeerAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The port file whole or not at all: a client reading it never sees half a path.
int writePortFile(const QString& path, const QString& port) {
    // The temporary name lies in the same folder as the final one, since rename replaces a file in
    // one step only within a filesystem: "b1.port" is written as "b1.port.new" first.
    const QByteArray temporary = toLocalBytes(path + QStringLiteral(".new"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    // Readable by every client, whatever the service's umask.
    ::fchmod(fd, 0644);
    const QByteArray line = toLocalBytes(port) + '\n';
    int error = writeWhole(fd, line);
    // A failed close counts as a failed write, but an earlier error is kept because it is the
    // cause.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // The rename comes only after a complete write and close. On an error the temporary file is
    // removed, and a port file already there stays as it was.
    if (error == 0 && ::rename(temporary.constData(), toLocalBytes(path).constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

} // namespace

LocalDoor::LocalDoor(BoardOwner& owner, QObject* parent) : QObject(parent), owner_(owner) {
    connect(&server_, &QLocalServer::newConnection, this, &LocalDoor::onNewConnection);
}

LocalDoor::~LocalDoor() {
    close();
}

void LocalDoor::close() {
    // This test also protects files that are not ours: open() sets both paths before it finds that
    // another daemon serves them, and the destructor then still calls close(). Without it, that
    // daemon's socket and port file would be deleted.
    if (!server_.isListening())
        return;
    server_.close();
    ::unlink(toLocalBytes(socketPath_).constData());
    ::unlink(toLocalBytes(portPath_).constData());
}

QString LocalDoor::defaultFolder() {
    // The variable may hold several folders separated by colons; the first is taken, so
    // "/run/a:/run/b" gives "/run/a".
    const QString service = qEnvironmentVariable("RUNTIME_DIRECTORY").section(u':', 0, 0);
    if (!service.isEmpty())
        return service;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/ondavel");
}

std::optional<QString> LocalDoor::open(const QString& folder) {
    const BridgeOptions& options = owner_.options();
    if (folder.isEmpty())
        return QStringLiteral("ni RUNTIME_DIRECTORY ni XDG_RUNTIME_DIR ne sont définies : la "
                              "porte locale n'a pas de dossier");
    // A folder that exists already is fine. Only the last level is created, so its parent has to
    // exist.
    if (::mkdir(toLocalBytes(folder).constData(), 0755) != 0 && errno != EEXIST)
        return QStringLiteral("dossier %1 impossible à créer (%2)")
            .arg(folder, systemErrorText(errno));
    socketPath_ = folder + u'/' + options.id + QStringLiteral(".sock");
    portPath_ = folder + u'/' + options.id + QStringLiteral(".port");
    // A socket that still answers is another daemon's with this id; one that refuses is what
    // a daemon that died left behind.
    QLocalSocket probe;
    // The probe comes before the port file is written and the socket removed, because both steps
    // would overwrite what a live daemon uses.
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return QStringLiteral("%1 est déjà servi par un autre démon : arrêtez-le ou donnez un "
                              "autre --id")
            .arg(socketPath_);
    }
    // Links are resolved, so a name under /dev/serial/by-id becomes the device it points to. The
    // result is empty when the device is absent, and the name from the options is then written as
    // given.
    QString port = QFileInfo(options.line.port).canonicalFilePath();
    if (port.isEmpty())
        port = options.line.port;
    if (const int error = writePortFile(portPath_, port); error != 0)
        return QStringLiteral("%1 impossible à écrire (%2)").arg(portPath_, systemErrorText(error));
    // A socket file left on disk would make listen() fail with an address in use, even with no
    // process behind it.
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_)) {
        ::unlink(toLocalBytes(portPath_).constData());
        return QStringLiteral("%1 : %2").arg(socketPath_, server_.errorString());
    }
    // Kept for onNewConnection, which compares each peer with it.
    group_ = groupNamed(options.socketGroup);
    const QByteArray path = toLocalBytes(socketPath_);
    // The group may use the socket when the daemon can give it; the credentials are checked at
    // each connection all the same.
    if (group_ && ::chown(path.constData(), uid_t(-1), *group_) != 0)
        Log::debug(QStringLiteral("porte locale : groupe %1 non donné à %2 (%3)")
                       .arg(options.socketGroup, socketPath_, systemErrorText(errno)));
    ::chmod(path.constData(), 0660);
    Log::info(QStringLiteral("porte locale %1 (port %2)").arg(socketPath_, port));
    return std::nullopt;
}

void LocalDoor::onNewConnection() {
    // One signal may find several clients waiting, so the queue is emptied here.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // A peer whose credentials cannot be read is refused like a stranger; the log then shows
        // uid -1.
        const auto peer = peerCredentials(int(socket->socketDescriptor()));
        if (!peer || !peerMayConnect(*peer, ::geteuid(), group_)) {
            const QString refusal =
                QStringLiteral("erreur 2 accès refusé : seuls l'utilisateur du démon, root et "
                               "les membres du groupe %1 commandent cette carte\n")
                    .arg(owner_.options().socketGroup);
            Log::warning(QStringLiteral("porte locale : %1 (uid %2) refusé")
                             .arg(peer ? peerName(*peer) : QStringLiteral("inconnu"))
                             .arg(peer ? qint64(peer->uid) : -1));
            // Connected before the disconnection is asked for, which may complete at once.
            // disconnectFromServer lets the pending refusal line go out before it closes.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(refusal.toUtf8());
            socket->disconnectFromServer();
            continue;
        }
        // Past the test above, peer holds a value and can be dereferenced.
        new DoorClient(socket, owner_, *peer, this);
    }
}
