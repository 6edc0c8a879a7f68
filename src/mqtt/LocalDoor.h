// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/BoardOwner.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <optional>

// The daemon's local door: a Unix socket per board, <id>.sock, where ondavel-cli and scripts
// speak the session protocol to the board the daemon owns, beside <id>.port, which names the
// port held so that a client finds the daemon from the port it was given. Who connects is known
// from the kernel (SO_PEERCRED): the daemon's own user, root and the members of the serial
// ports' group get in, anyone else one refusal line.
class LocalDoor : public QObject {
    Q_OBJECT
public:
    LocalDoor(BoardOwner& owner, QObject* parent = nullptr);
    // The socket and the port file go with the door.
    ~LocalDoor() override;

    // Where a daemon's door is: the folder the service manager made for it (RuntimeDirectory=,
    // /run/ondavel for the system unit), else $XDG_RUNTIME_DIR/ondavel; empty without either.
    static QString defaultFolder();

    // Opens the door in `folder`; why it cannot, when it cannot.
    std::optional<QString> open(const QString& folder);
    QString socketPath() const { return socketPath_; }
    // No one new comes in, and the files go; the clients in keep their connections until the
    // board is left.
    void close();

private:
    void onNewConnection();

    BoardOwner& owner_;
    QLocalServer server_;
    QString socketPath_;
    QString portPath_;
    std::optional<gid_t> group_;
};
