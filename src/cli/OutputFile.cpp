// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/OutputFile.h"

#include "core/DurableFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A name under /dev or /proc leads to what the system makes of it (/dev/stdout may be a link to
// the regular file the shell redirected to): never a folder to put a file of one's own in.
bool writtenInPlace(const QString& path) {
    if (path.startsWith(u"/dev/") || path.startsWith(u"/proc/"))
        return true;
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

} // namespace

QString writeOutputFile(const QString& path, QByteArrayView bytes) {
    if (writtenInPlace(path)) {
        QFile node(path);
        if (!node.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            node.write(bytes.data(), bytes.size()) != bytes.size())
            return node.errorString();
        return {};
    }
    DurableFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        return file.errorString();
    return {};
}
