// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlaybackTimer.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Keeps the event loop busy, as a long handler would.
void busyFor(std::chrono::milliseconds time) {
    // The sleep blocks the thread that runs the event loop, so a tick can fall due meanwhile
    // without reaching the test's slots.
    std::this_thread::sleep_for(time);
}

} // namespace

class TestPlaybackTimer : public QObject {
    Q_OBJECT
private slots:
    void ticksOneIntervalAfterStart();
    void keepsTicking();
    void startRestartsAFullInterval();
    void stopDropsATickDueButNotDelivered();
    void restartDropsATickDueButNotDelivered();
    void newIntervalRestartsARunningTimer();
};

void TestPlaybackTimer::ticksOneIntervalAfterStart() {
    PlaybackTimer timer;
    timer.setInterval(50);
    QSignalSpy ticks(&timer, &PlaybackTimer::timeout);
    Clock::time_point tickTime;
    // The time is taken inside the slot, at the tick itself. Read after the wait it would include
    // the way back to the test, which could hide a tick that came early.
    connect(&timer, &PlaybackTimer::timeout, [&] { tickTime = Clock::now(); });

    const Clock::time_point start = Clock::now();
    timer.start();
    QVERIFY(timer.isActive());
    QVERIFY(ticks.wait(1000));
    QVERIFY(tickTime - start >= 50ms); // never early
    QCOMPARE(ticks.size(), 1);
}

void TestPlaybackTimer::keepsTicking() {
    PlaybackTimer timer;
    timer.setInterval(20);
    std::vector<Clock::time_point> ticks;
    connect(&timer, &PlaybackTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    const Clock::time_point start = Clock::now();
    timer.start();
    // The macro runs the event loop while it polls, and more than five ticks may have come by
    // then, so the check below goes by the real count.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 5, 2000);
    timer.stop();
    QVERIFY(!timer.isActive());
    // Tick n comes n intervals after the start at the earliest, however late the one before it.
    for (std::size_t n = 1; n <= ticks.size(); ++n)
        QVERIFY2(ticks[n - 1] - start >= n * 20ms, qPrintable(QString::number(n)));
}

void TestPlaybackTimer::startRestartsAFullInterval() {
    PlaybackTimer timer;
    timer.setInterval(100);
    QSignalSpy ticks(&timer, &PlaybackTimer::timeout);
    timer.start();
    QTest::qWait(60);
    // The first start would tick at 100 ms, only 40 ms after this restart at 60 ms, so a tick left
    // from it fails the check below.
    const Clock::time_point restart = Clock::now();
    timer.start();
    QVERIFY(ticks.wait(1000));
    QVERIFY(Clock::now() - restart >= 100ms);
}

void TestPlaybackTimer::stopDropsATickDueButNotDelivered() {
    PlaybackTimer timer;
    timer.setInterval(20);
    QSignalSpy ticks(&timer, &PlaybackTimer::timeout);
    timer.start();
    busyFor(50ms); // the tick is due, the loop has not seen it yet
    timer.stop();
    // Back in the event loop for five intervals: a tick left pending by stop() would be delivered
    // here and counted.
    QTest::qWait(100);
    QCOMPARE(ticks.size(), 0);
}

void TestPlaybackTimer::restartDropsATickDueButNotDelivered() {
    PlaybackTimer timer;
    timer.setInterval(100);
    QSignalSpy ticks(&timer, &PlaybackTimer::timeout);
    timer.start();
    busyFor(120ms);
    const Clock::time_point restart = Clock::now();
    timer.start();
    QVERIFY(ticks.wait(1000));
    QVERIFY(Clock::now() - restart >= 100ms);
    QCOMPARE(ticks.size(), 1);
}

void TestPlaybackTimer::newIntervalRestartsARunningTimer() {
    PlaybackTimer timer;
    timer.setInterval(100);
    QSignalSpy ticks(&timer, &PlaybackTimer::timeout);
    timer.start();
    busyFor(120ms);
    const Clock::time_point change = Clock::now();
    // No start() follows: the change alone must drop the tick due at 100 ms and count 150 ms from
    // here. Counted from the first start, the tick would come about 30 ms from now.
    timer.setInterval(150);
    QVERIFY(ticks.wait(1000));
    QVERIFY(Clock::now() - change >= 150ms);
    QCOMPARE(timer.interval(), 150);
}

QTEST_GUILESS_MAIN(TestPlaybackTimer)
#include "tst_playbacktimer.moc"
