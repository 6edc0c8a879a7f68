// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// A record the daemon writes as a play goes, in its records' folder and nowhere else: a regular
// file of that folder under the plain name it was given (a symbolic link or a FIFO of that name
// is refused, never followed or waited on), and never the sequence being played.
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
    // The system's error number of a failed write, or 0.
    int write(QByteArrayView bytes);
    // Puts it on disk and closes it; the system's error number of what failed, or 0.
    int close();
    bool isOpen() const { return fd_ != -1; }
    const QString& path() const { return path_; }

private:
    int fd_ = -1;
    QString path_;
};
