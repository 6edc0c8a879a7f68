// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>

#include <limits>
#include <optional>

// A record the daemon writes as a play goes, in its records' folder and nowhere else: a regular
// file of that folder under the plain name it was given (a symbolic link or a FIFO of that name
// is refused, never followed or waited on), never the sequence being played, and never a file
// that is not a record of its own.
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens `name` in `folder` without changing it yet; the refusal's text when it cannot be.
    std::optional<QString> open(const QString& folder, const QString& name,
                                const QString& sequencePath);
    // Empties it, for the play about to start.
    int truncate();
    // The size it may reach, its last comment included; what would go past it is left out.
    void setLimit(qint64 bytes) { limit_ = bytes; }
    // The system's error number of a failed write, or 0. Once the limit is reached, a last
    // comment says so and nothing more is written, without an error: the play goes on.
    int write(QByteArrayView bytes);
    bool reachedLimit() const { return full_; }
    // Puts it on disk and closes it; the system's error number of what failed, or 0.
    int close();
    bool isOpen() const { return fd_ != -1; }
    const QString& path() const { return path_; }

private:
    int fd_ = -1;
    QString path_;
    qint64 limit_ = std::numeric_limits<qint64>::max();
    qint64 written_ = 0;
    bool full_ = false;
};
