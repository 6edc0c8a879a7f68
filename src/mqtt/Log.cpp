// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/Log.h"

#include <QByteArray>

#include <sys/stat.h>

#include <cstdio>

namespace Log {

namespace {

bool verbose_ = false;

// journald gives a service's standard error as a stream whose device and inode it names in
// JOURNAL_STREAM; a terminal or a file gets plain lines.
bool toJournal() {
    static const bool journal = [] {
        const QByteArray stream = qgetenv("JOURNAL_STREAM");
        struct stat status {};
        if (stream.isEmpty() || ::fstat(2, &status) != 0)
            return false;
        return stream == QByteArray::number(quint64(status.st_dev)) + ':' +
                             QByteArray::number(quint64(status.st_ino));
    }();
    return journal;
}

} // namespace

void setVerbose(bool verbose) {
    verbose_ = verbose;
}

bool verbose() {
    return verbose_;
}

void write(Level level, const QString& text) {
    if (level == Level::Debug && !verbose_)
        return;
    QByteArray line = toJournal() ? '<' + QByteArray::number(int(level)) + '>' : QByteArray();
    line += text.toUtf8();
    line.replace('\n', ' ');
    line += '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace Log
