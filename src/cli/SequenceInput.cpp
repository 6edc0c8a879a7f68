// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/SequenceInput.h"

#include "core/BoundedRead.h"
#include "core/LocalText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

// Reads a sequence into memory and passes it to SequenceFile::parse, keeping system errors apart
// from format verdicts. The path "-" selects standard input, and displayName recognises the same
// marker for messages. A directory or an oversized regular file is turned away before any read,
// while pipes and other kinds are read up to the limit.
const QString StandardInput = QStringLiteral("-");

} // namespace

SequenceInput readSequence(const QString& path) {
    SequenceInput input;
    // Stands for every return that never reaches parse, so a failed open also carries WrongSize:
    // systemError has to be looked at as well.
    input.result.verdict = SequenceFile::Verdict::WrongSize;
    const bool fromStandardInput = path == StandardInput;
    const int fd = fromStandardInput ? STDIN_FILENO
                                     : ::open(toLocalBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd == -1) {
        input.systemError = errno;
        return input;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        input.systemError = EISDIR;
    } else if (S_ISREG(info.st_mode) && info.st_size > SequenceFile::MaxSize) {
        // Refused from its size alone, as the window does, without reading it.
        input.declaredSize = info.st_size;
    } else {
        try {
            input.systemError = readUpTo(fd, SequenceFile::MaxSize, input.bytes);
            if (input.systemError == 0)
                input.result = SequenceFile::parse(input.bytes);
        } catch (const std::bad_alloc&) {
            input.result.verdict = SequenceFile::Verdict::Failed;
        }
    }
    // Standard input was not opened here, so it stays open for the rest of the process.
    if (!fromStandardInput)
        ::close(fd);
    return input;
}

QString displayName(const QString& path) {
    return path == StandardInput ? QStringLiteral("entrée standard") : path;
}
