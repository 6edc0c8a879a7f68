// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/BoundedRead.h"

#include <unistd.h>

#include <cerrno>

// Appends chunk by chunk until the end, an error or more than `limit` bytes; what `bytes` already
// holds counts towards the limit.
int readUpTo(int fd, qint64 limit, QByteArray& bytes) {
    char chunk[4096];
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.append(chunk, qsizetype(got));
    }
    // The last chunk may overshoot: with a limit of 100, a 4096-byte read is cut to 101.
    bytes.truncate(limit + 1);
    return 0;
}
