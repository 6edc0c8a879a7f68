// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A daemon that owns a board, as it says so beside its socket: `<id>.port` (one line, the port it
// holds) next to `<id>.sock`, in the user's runtime folder for a user's daemon and under /run for
// the system's. A command for that port goes through its socket instead of being turned away by
// the port's lock.
struct PortOwner {
    QString id;
    QString port;
    QString socketPath;
    // False when the socket is there but this user may not connect to it.
    bool reachable = true;
};

// The daemons that hold ports now, read from their folders. A socket that refuses the connection
// (or is gone) was left by a daemon that died: it is not an owner, whatever its files say.
class PortOwners {
public:
    // $XDG_RUNTIME_DIR/ondavel when the variable is set, then /run/ondavel.
    static QStringList usualFolders();

    explicit PortOwners(QStringList folders = usualFolders());

    // Every daemon that answers, in the order of the folders, then of their ids; an id once.
    QList<PortOwner> live() const;
    // The one holding this port, both sides followed to the device.
    std::optional<PortOwner> holding(const QString& port) const;
    std::optional<PortOwner> withId(const QString& id) const;

private:
    QStringList folders_;
};

// What follows the words of a port that is busy when a daemon holds it: which one, and that
// ondavel-cli goes through it without --direct. Empty when none does.
QString heldByOwnerText(const QString& port);

// A connection to a Unix socket: its descriptor, or minus the system's error number.
int connectToSocket(const QString& path);
