// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Interruption.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

// Turns SIGINT, SIGTERM and SIGHUP into an event the Qt loop can see: the handler keeps the first
// number and writes a byte to a pipe watched by a notifier. This state belongs to the whole
// process, so two Interruption objects must not live at once.
volatile std::sig_atomic_t caught = 0;
int wakePipe[2] = {-1, -1};
struct sigaction previousInt {};
struct sigaction previousTerm {};
struct sigaction previousHup {};

void onSignal(int number) {
    if (caught == 0)
        caught = number;
    const char wake = 0;
    // write() is allowed in a signal handler. The pipe does not block, and a byte lost to a full
    // one does no harm, since those already there wake the loop.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &wake, 1);
}

} // namespace

Interruption::Interruption(QObject* parent) : QObject(parent) {
    caught = 0;
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) == -1)
        wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGHUP, &action, &previousHup);
    if (wakePipe[0] != -1) {
        notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &Interruption::drain);
    }
}

Interruption::~Interruption() {
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGHUP, &previousHup, nullptr);
    // The old handlers are back by now, so onSignal() no longer uses the pipe, and the notifier
    // goes before its descriptor is closed.
    delete notifier_;
    for (int& fd : wakePipe) {
        if (fd != -1)
            ::close(fd);
        fd = -1;
    }
}

int Interruption::signalNumber() const {
    return caught;
}

QString Interruption::signalName() const {
    switch (caught) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    // Also the answer when nothing was caught; signalNumber() is 0 then.
    default:
        return QStringLiteral("SIGINT");
    }
}

// The signal's byte has woken the event loop, which was all it was for.
void Interruption::drain() {
    char bytes[16];
    // Reads until the pipe is empty, as a remaining byte would fire the notifier again.
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}
