// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/WholeWrite.h"

#include <unistd.h>

#include <cerrno>

// Loops on write() until the buffer is out, advancing by what each call accepted; empty input
// returns 0 without writing.
int writeWhole(int fd, QByteArrayView bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        // An interrupted call leaves `done` unchanged, so the same bytes are tried again.
        if (written >= 0)
            done += written;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}
