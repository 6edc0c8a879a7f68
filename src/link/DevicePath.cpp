// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/DevicePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Turns a port name into the device's real path, derives the lock file's name from that path and
// looks for that file in the known lock folders. The two lock functions take the path devicePath()
// gives: a link's own path would yield another lock name.
const QString DeviceFolder = QStringLiteral("/dev/");

// Where lock files of serial ports are kept, in the order the library tries them.
const QStringList LockFolders = {QStringLiteral("/var/lock"),
                                 QStringLiteral("/etc/locks"),
                                 QStringLiteral("/var/spool/locks"),
                                 QStringLiteral("/var/spool/uucp"),
                                 QStringLiteral("/tmp"),
                                 QStringLiteral("/var/tmp"),
                                 QStringLiteral("/var/lock/lockdev"),
                                 QStringLiteral("/run/lock")};

} // namespace

QString devicePath(const QString& port) {
    const QString path = port.contains(u'/') ? port : DeviceFolder + port;
    // canonicalFilePath() is empty when nothing exists there, hence the fallback: "ttyUSB9" with
    // no such device gives "/dev/ttyUSB9".
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? QDir::cleanPath(path) : device;
}

QString lockFileName(const QString& devicePath) {
    QString name =
        devicePath.startsWith(DeviceFolder) ? devicePath.mid(DeviceFolder.size()) : devicePath;
    // Outside /dev the leading slash counts too: "/tmp/ttyV0" becomes "LCK.._tmp_ttyV0".
    name.replace(u'/', u'_');
    return QStringLiteral("LCK..") + name;
}

QString heldLockFile(const QString& devicePath) {
    const QString name = lockFileName(devicePath);
    for (const QString& folder : LockFolders) {
        const QFileInfo lock(folder + u'/' + name);
        if (lock.exists())
            return lock.canonicalFilePath();
    }
    return {};
}
