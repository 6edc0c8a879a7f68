// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/EventWait.h"

#include <QCoreApplication>
#include <QSocketNotifier>

bool EventWait::until(Clock::time_point deadline, const std::function<bool()>& done) {
    QCoreApplication::processEvents(); // what is already there may settle it
    if (done())
        return true;
    const Clock::time_point wake = deadline - KernelTimer::WakeAhead;
    if (timer_.isValid() && Clock::now() < wake) {
        QSocketNotifier notifier(timer_.fd(), QSocketNotifier::Read);
        bool rang = false;
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            timer_.takeExpiry();
            rang = true;
        });
        timer_.armAt(wake);
        while (!rang && Clock::now() < wake) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (done()) {
                timer_.disarm();
                return true;
            }
        }
    }
    // The last fraction: events are still looked at, without sleeping.
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents();
        if (done())
            return true;
    }
    return done();
}
