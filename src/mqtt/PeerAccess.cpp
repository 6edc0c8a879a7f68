// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/PeerAccess.h"

#include "core/LocalText.h"

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The user's supplementary groups; only its primary group when the user is not in the database.
std::vector<gid_t> groupsOf(uid_t uid, gid_t primary) {
    // The strings of `entry` point into this buffer, so it has to live as long as `found->pw_name`
    // is used below.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {primary};
    // `count` goes in as the room available and comes out as the number of groups. For a user in
    // 100 groups the first call fails and sets 100, and the second call fits.
    int count = 64;
    std::vector<gid_t> groups(std::size_t(count), 0);
    if (::getgrouplist(found->pw_name, primary, groups.data(), &count) < 0) {
        groups.resize(std::size_t(count));
        if (::getgrouplist(found->pw_name, primary, groups.data(), &count) < 0)
            return {primary};
    }
    // Cuts the unused tail: with 3 groups, the 61 zeros left over would otherwise read as
    // membership of group 0.
    groups.resize(std::size_t(count));
    return groups;
}

bool isMember(const PeerCredentials& peer, gid_t group) {
    return peer.gid == group ||
           std::find(peer.groups.begin(), peer.groups.end(), group) != peer.groups.end();
}

} // namespace

// The kernel supplies pid, uid and gid as they were when the connection was made; the
// supplementary groups are looked up in the user database at this call.
std::optional<PeerCredentials> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid,
                           groupsOf(credentials.uid, credentials.gid)};
}

// Without `allowedGroup`, only root and the daemon's own user pass.
bool peerMayConnect(const PeerCredentials& peer, uid_t daemonUid,
                    std::optional<gid_t> allowedGroup) {
    if (peer.uid == 0 || peer.uid == daemonUid)
        return true;
    return allowedGroup && isMember(peer, *allowedGroup);
}

bool peerMayRead(const PeerCredentials& peer, const QString& path) {
    if (peer.uid == 0)
        return true;
    struct stat status {};
    if (::stat(toLocalBytes(path).constData(), &status) != 0)
        return true; // the reader says why it cannot be read
    // The first class that matches decides alone, as in the kernel: with mode 0604, a group member
    // who is not the owner is refused although others may read.
    if (status.st_uid == peer.uid)
        return status.st_mode & S_IRUSR;
    if (isMember(peer, status.st_gid))
        return status.st_mode & S_IRGRP;
    return status.st_mode & S_IROTH;
}

// A failed lookup and an unknown name both give nullopt.
std::optional<gid_t> groupNamed(const QString& name) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrnam_r(name.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(),
                     &found) != 0 ||
        !found)
        return std::nullopt;
    return found->gr_gid;
}

// Gives "cat, pid 812", or "pid 812" when the process has gone and its comm file cannot be opened.
QString peerName(const PeerCredentials& peer) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(peer.pid));
    const QString program =
        comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readLine(64)).trimmed() : QString();
    return program.isEmpty() ? QStringLiteral("pid %1").arg(peer.pid)
                             : QStringLiteral("%1, pid %2").arg(program).arg(peer.pid);
}
