// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>
#include <vector>

// Who is at the other end of a local socket, as the kernel says (SO_PEERCRED), never as the
// client says.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    // Its user's supplementary groups, from the group database.
    std::vector<gid_t> groups;
};

// The credentials of the process connected on `fd`; none when the kernel does not say.
std::optional<PeerCredentials> peerCredentials(int fd);

// Who may drive the board through the local door: the daemon's own user, root, and the
// members of the group that may open serial ports (`allowedGroup`, primary or supplementary;
// none when that group does not exist here).
bool peerMayConnect(const PeerCredentials& peer, uid_t daemonUid,
                    std::optional<gid_t> allowedGroup);

// Whether the peer's own user could read `path` (its mode bits, owner, group and others): the
// daemon reads a sequence file for a client, and must not read for it what it may not read
// itself.
bool peerMayRead(const PeerCredentials& peer, const QString& path);

// The group's number; none when no such group exists.
std::optional<gid_t> groupNamed(const QString& name);

// How the door names a client in a refusal: "ondavel-cli, pid 4242".
QString peerName(const PeerCredentials& peer);
