// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QuitOnSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace {

// The signal's number goes through the pipe as a byte: all three fit.
int wakePipe[2] = {-1, -1};
constexpr std::array<int, 3> Caught{SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, Caught.size()> previous{};

// Runs in signal context, where write() is among the few calls allowed, so it only passes the
// number on: SIGTERM, 15, becomes one byte for drain().
void onSignal(int number) {
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so that drain() stops at an empty pipe instead of hanging the event loop, and
    // the handler cannot hang on a full one. On failure `notifier_` stays null, which tells the
    // destructor that nothing was installed.
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) == -1)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t at = 0; at < Caught.size(); ++at)
        ::sigaction(Caught.at(at), &action, &previous.at(at));
    notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::drain);
}

QuitOnSignals::~QuitOnSignals() {
    if (!notifier_)
        return;
    // The former handlers come back before the pipe closes: a signal in between would write to a
    // closed descriptor.
    for (std::size_t at = 0; at < Caught.size(); ++at)
        ::sigaction(Caught.at(at), &previous.at(at), nullptr);
    delete notifier_;
    for (int& fd : wakePipe) {
        ::close(fd);
        fd = -1;
    }
}

void QuitOnSignals::drain() {
    unsigned char byte = 0;
    // Signals that arrived close together may share one activation, hence the loop.
    while (::read(wakePipe[0], &byte, 1) == 1)
        emit caught(int(byte));
}
