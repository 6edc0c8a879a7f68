// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Console.h"

#include "core/LocalText.h"
#include "link/SystemErrorText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Passes text and data to the two standard streams and remembers, for each, the error number of
// its first failure; 0 means none so far. Once set, written() and flushed() refuse at once without
// touching the stream. Bytes may sit in stdio's buffer, so a full disk can stay unseen until a
// flush: finishOutput() belongs after the last write.
int outFailure = 0;
int errFailure = 0;

bool written(std::FILE* stream, QByteArrayView bytes, int& failure) {
    if (failure != 0)
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stream) !=
            std::size_t(bytes.size()) ||
        std::ferror(stream) != 0) {
        // stdio may fail without setting errno, which is why it was cleared above; EIO then stands
        // in, so that a failure is never recorded as 0.
        failure = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool flushed(std::FILE* stream, int& failure) {
    if (failure != 0)
        return false;
    errno = 0;
    if (std::fflush(stream) != 0) {
        failure = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

int terminalWidth(int fd) {
    winsize size{};
    if (::isatty(fd) == 1 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}

} // namespace

bool printOut(const QString& line) {
    return writeOut(toLocalBytes(line + u'\n'));
}

bool printOutNow(const QString& line) {
    return printOut(line) && flushed(stdout, outFailure);
}

bool writeOut(QByteArrayView bytes) {
    return written(stdout, bytes, outFailure);
}

void printError(const QString& message) {
    // Pushes out the data printed so far, so that a message comes after it when both streams reach
    // the same terminal.
    std::fflush(stdout);
    const QByteArray line = toLocalBytes(QStringLiteral("ondavel-cli : ") + message + u'\n');
    written(stderr, line, errFailure);
}

bool printErrorRaw(const QString& text) {
    return written(stderr, toLocalBytes(text), errFailure) && flushed(stderr, errFailure);
}

bool finishOutput() {
    if (flushed(stdout, outFailure))
        return true;
    printError(QStringLiteral("écriture impossible sur la sortie standard : %1")
                   .arg(systemErrorText(outFailure)));
    return false;
}

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int outputWidth() {
    if (const int width = terminalWidth(STDOUT_FILENO); width > 0)
        return width;
    // What a shell or a script says the width is, when the output is not a terminal.
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    // COLUMNS=120 gives 120; COLUMNS=5, a word or no variable at all gives 80.
    return ok && columns >= 10 ? columns : 80;
}

int errorTerminalWidth() {
    return terminalWidth(STDERR_FILENO);
}
