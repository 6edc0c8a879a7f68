// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/BoardProfile.h"
#include "link/GuardedOutput.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The profile's rules as a writer straight to its line sees them (the window's way): what is
// written, when, and what is said.
class GuardedOutputTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void maximumOnTimeSaidOnce();
    void heldFrameAwaitsTheAnswer_data();
    void heldFrameAwaitsTheAnswer();
    void startAndSafeValues();
};

namespace {

struct Written {
    OutputValue value;
    Clock::time_point at;
};

BoardProfile motorAndHeater() {
    BoardProfile profile;
    profile.groups.push_back({QStringLiteral("moteur"), 0x003});
    profile.deadTime = 60;
    profile.maxOnTime[2] = 150;
    return profile;
}

} // namespace

void GuardedOutputTest::commands_data() {
    QTest::addColumn<bool>("withProfile");
    QTest::addColumn<QList<int>>("before"); // values the board holds, sent first
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QList<int>>("written"); // after `before`
    QTest::addColumn<QString>("refusal");

    QTest::newRow("no profile: the value at once")
        << false << QList<int>{} << 0x003 << true << QList<int>{0x003} << QString();
    QTest::newRow("a channel of a group: the other off, the dead time, then it")
        << true << QList<int>{0x001} << 0x003 << true << QList<int>{0x000, 0x002} << QString();
    QTest::newRow("a whole value with both: refused, nothing written")
        << true << QList<int>{0x001} << 0x003 << false << QList<int>{}
        << QStringLiteral("Voie 1 et Voie 2 sont du même groupe");
    QTest::newRow("outside the group: at once")
        << true << QList<int>{0x001} << 0x201 << false << QList<int>{0x201} << QString();
}

void GuardedOutputTest::commands() {
    QFETCH(bool, withProfile);
    QFETCH(QList<int>, before);
    QFETCH(int, value);
    QFETCH(bool, manual);
    QFETCH(QList<int>, written);
    QFETCH(QString, refusal);

    GuardedOutput guarded;
    if (withProfile)
        guarded.setProfile(motorAndHeater());
    std::vector<Written> line;
    guarded.setLine({[] { return true; },
                     [&](OutputValue v) {
                         line.push_back({v, Clock::now()});
                     }});
    for (int earlier : before) {
        QCOMPARE(guarded.command(OutputValue(earlier), OutputGuard::Command::Exact), QString());
        QTRY_VERIFY(!guarded.following());
    }
    // The dead time counts from the last frame of `before`, which the board may still hold.
    QTest::qWait(100);
    line.clear();
    const auto kind = manual ? OutputGuard::Command::Manual : OutputGuard::Command::Exact;
    QCOMPARE(guarded.command(OutputValue(value), kind), refusal);
    QTRY_VERIFY(!guarded.following());
    QList<int> values;
    for (const Written& frame : line)
        values << frame.value;
    QCOMPARE(values, written);
    if (line.size() == 2)
        QVERIFY(line[1].at - line[0].at >= 60ms);
}

void GuardedOutputTest::maximumOnTimeSaidOnce() {
    GuardedOutput guarded;
    guarded.setProfile(motorAndHeater());
    std::vector<Written> line;
    guarded.setLine({[] { return true; },
                     [&](OutputValue v) {
                         line.push_back({v, Clock::now()});
                     }});
    QSignalSpy said(&guarded, &GuardedOutput::turnedOff);
    QCOMPARE(guarded.command(0x204, OutputGuard::Command::Exact), QString());
    QTRY_COMPARE(said.count(), 1);
    QTest::qWait(200);
    QCOMPARE(said.count(), 1);
    QCOMPARE(said.front().at(1).toString(),
             QStringLiteral("Voie 3 éteinte au bout de sa durée maximale (150 ms)"));
    QCOMPARE(line.size(), std::size_t(2));
    QCOMPARE(line[1].value, OutputValue(0x200));
    QVERIFY(line[1].at - line[0].at >= 150ms);
}

void GuardedOutputTest::heldFrameAwaitsTheAnswer_data() {
    QTest::addColumn<int>("answerAfterMs"); // the off-frame's answer; -1: none
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<int>("leastGapMs");
    QTest::newRow("answered 40 ms late: the dead time from the answer")
        << 40 << QList<int>{0x000, 0x002} << 40 + 60;
    QTest::newRow("no answer: the on-frame given up, said once") << -1 << QList<int>{0x000} << 0;
}

// A writer that does not await each answer (the window) still holds the on-frame of a group
// until the board has answered its off-frame, and gives it up when the answer does not come.
void GuardedOutputTest::heldFrameAwaitsTheAnswer() {
    QFETCH(int, answerAfterMs);
    QFETCH(QList<int>, written);
    QFETCH(int, leastGapMs);
    GuardedOutput guarded;
    guarded.setProfile(motorAndHeater());
    std::vector<Written> line;
    bool owed = false;
    guarded.setLine({[] { return true; },
                     [&](OutputValue v) {
                         line.push_back({v, Clock::now()});
                         owed = true;
                     },
                     // Long enough that a busy machine's late timer cannot give up the answer
                     // the test sends 40 ms after the frame.
                     [&] { return owed; }, 1000ms});
    const auto answer = [&] {
        owed = false;
        guarded.frameAnswered();
        guarded.pump();
    };
    guarded.frameSentElsewhere(0x001); // the board holds Voie 1, on for a while
    QTest::qWait(100);
    QSignalSpy unanswered(&guarded, &GuardedOutput::heldFrameUnanswered);
    QCOMPARE(guarded.command(0x003, OutputGuard::Command::Manual), QString());
    if (answerAfterMs >= 0)
        QTimer::singleShot(answerAfterMs, answer);
    QTRY_VERIFY(!guarded.following());
    QTest::qWait(150); // nothing more
    QList<int> values;
    for (const Written& frame : line)
        values << frame.value;
    QCOMPARE(values, written);
    if (line.size() == 2)
        QVERIFY(line[1].at - line[0].at >= std::chrono::milliseconds(leastGapMs));
    QCOMPARE(unanswered.count(), answerAfterMs < 0 ? 1 : 0);
}

// The window's opening and quit: the profile's values, a run's own final value first, and
// nothing at all without a profile.
void GuardedOutputTest::startAndSafeValues() {
    GuardedOutput guarded;
    std::vector<OutputValue> line;
    guarded.setLine({[] { return true; }, [&](OutputValue v) { line.push_back(v); }});
    QVERIFY(!guarded.sendStart());
    QVERIFY(!guarded.sendSafe());
    QVERIFY(line.empty());

    BoardProfile profile;
    profile.startValue = 0x000;
    profile.safeValue = 0x200;
    guarded.setProfile(profile);
    QVERIFY(guarded.sendStart());
    QVERIFY(guarded.sendSafe());
    QVERIFY(guarded.sendSafe(0x001));
    QCOMPARE(line, (std::vector<OutputValue>{0x000, 0x200, 0x001}));
}

QTEST_GUILESS_MAIN(GuardedOutputTest)
#include "tst_guardedoutput.moc"
