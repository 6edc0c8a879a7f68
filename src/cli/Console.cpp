// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

void printOut(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
}

void printError(const QString& message) {
    std::fflush(stdout);
    std::fputs((QStringLiteral("ondavel-cli : ") + message + u'\n').toUtf8().constData(), stderr);
}

void printErrorRaw(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int outputWidth() {
    winsize size{};
    if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0)
        return size.ws_col;
    return 80;
}
