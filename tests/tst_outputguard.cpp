// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board profile's rules on the frames: groups × what was sent × the command → the frames in
// their order with the dead time before each, or the refusal; the dead time after a recent
// off-frame and the maximum on-time, on a clock of the test's own.
#include "core/OutputGuard.h"

#include <QStringList>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// "1,2;3,4": two groups.
BoardProfile profileWith(const QString& groups, int deadTime) {
    BoardProfile profile;
    profile.deadTime = deadTime;
    int n = 0;
    for (const QString& group : groups.split(u';', Qt::SkipEmptyParts)) {
        BoardProfile::Group g{QStringLiteral("g%1").arg(++n), 0};
        for (const QString& channel : group.split(u','))
            g.channels |= BoardProfile::bitOf(channel.toInt());
        profile.groups.push_back(g);
    }
    return profile;
}

// "000@0 002@50": each frame's value and the delay before it in ms; or the refusal.
QString shown(const FramePlan& plan) {
    if (plan.refused())
        return QStringLiteral("refusé : ") + plan.refusal;
    QStringList frames;
    for (const PlannedFrame& frame : plan.frames)
        frames << QStringLiteral("%1@%2")
                      .arg(outputValueText(frame.value))
                      .arg(frame.delayBefore.count());
    return frames.join(u' ');
}

// A clock that moves only when the test says so.
struct FakeClock {
    OutputGuard::Clock::time_point now{};
    OutputGuard::Now function() {
        return [this] { return now; };
    }
    void at(qint64 ms) { now = OutputGuard::Clock::time_point(std::chrono::milliseconds(ms)); }
    static qint64 msOf(OutputGuard::Clock::time_point time) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch())
            .count();
    }
};

} // namespace

class OutputGuardTest : public QObject {
    Q_OBJECT
private slots:
    void plans_data();
    void plans();
    void recentOffHoldsTheNextOn_data();
    void recentOffHoldsTheNextOn();
    void deadTimeFromTheAnswer_data();
    void deadTimeFromTheAnswer();
    void maxOnTime_data();
    void maxOnTime();
    void followingPlans_data();
    void followingPlans();
    void startAndSafeValues();
};

void OutputGuardTest::plans_data() {
    QTest::addColumn<QString>("groups");
    QTest::addColumn<int>("deadTime");
    QTest::addColumn<int>("sent"); // the last value sent, -1 for none yet (unknown board)
    QTest::addColumn<int>("commanded");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("expected");

    const QString motor = QStringLiteral("1,2");
    const QString same = QStringLiteral("refusé : Voie 1 et Voie 2 sont du même groupe");
    // Without a group, the command goes out as it is, as without a profile.
    QTest::newRow("no group") << "" << 50 << 0x001 << 0x003 << true << "003@0";
    QTest::newRow("no group, board unknown") << "" << 50 << -1 << 0x3FF << false << "3FF@0";
    // The last command wins: the other output of the group off, the dead time, the new one on.
    QTest::newRow("manual 1 → 2") << motor << 50 << 0x001 << 0x003 << true << "000@0 002@50";
    QTest::newRow("manual, dead time 0") << motor << 0 << 0x001 << 0x003 << true << "000@0 002@0";
    QTest::newRow("manual, outputs 9 and 10")
        << "9,10" << 50 << 0x100 << 0x300 << true << "000@0 200@50";
    QTest::newRow("manual, group of three")
        << "1,2,3" << 20 << 0x001 << 0x005 << true << "000@0 004@20";
    // What has nothing to wait for goes in the first frame.
    QTest::newRow("manual, another output on at once")
        << motor << 50 << 0x001 << 0x00B << true << "008@0 00A@50";
    QTest::newRow("manual, another output off at once")
        << motor << 50 << 0x011 << 0x003 << true << "000@0 002@50";
    QTest::newRow("manual, two groups change together")
        << "1,2;3,4" << 50 << 0x005 << 0x00F << true << "000@0 00A@50";
    QTest::newRow("manual, off") << motor << 50 << 0x001 << 0x000 << true << "000@0";
    QTest::newRow("manual, unchanged") << motor << 50 << 0x002 << 0x002 << true << "002@0";
    QTest::newRow("manual, the other group's output")
        << "1,2;3,4" << 50 << 0x001 << 0x005 << true << "005@0";
    // Two outputs turned on at once: neither is the last command.
    QTest::newRow("manual, two newcomers") << motor << 50 << 0x000 << 0x003 << true << same;
    QTest::newRow("manual, board unknown") << motor << 50 << -1 << 0x003 << true << same;
    // A board left with both on by someone else: a command that keeps them so is refused,
    // one that turns one of them off goes.
    QTest::newRow("manual, keeps both on") << motor << 50 << 0x003 << 0x007 << true << same;
    QTest::newRow("manual, turns one off") << motor << 50 << 0x003 << 0x002 << true << "002@0";
    // An exact value is never changed: both on is refused, a switch still waits the dead time.
    QTest::newRow("exact, both on") << motor << 50 << 0x001 << 0x003 << false << same;
    QTest::newRow("exact, 1 → 2") << motor << 50 << 0x001 << 0x002 << false << "000@0 002@50";
    QTest::newRow("exact, group 9,10 named") << "9,10" << 50 << 0x000 << 0x300 << false
                                             << "refusé : Voie 9 et Voie 10 sont du même groupe";
    // An unknown board may have any output on: the others of the group go off first.
    QTest::newRow("exact, board unknown") << motor << 50 << -1 << 0x006 << false << "004@0 006@50";
    QTest::newRow("exact, board unknown, no group output")
        << motor << 50 << -1 << 0x004 << false << "004@0";
}

void OutputGuardTest::plans() {
    QFETCH(QString, groups);
    QFETCH(int, deadTime);
    QFETCH(int, sent);
    QFETCH(int, commanded);
    QFETCH(bool, manual);
    QFETCH(QString, expected);

    FakeClock clock;
    OutputGuard guard(profileWith(groups, deadTime), clock.function());
    if (sent >= 0) {
        clock.at(0);
        guard.frameSent(OutputValue(sent));
    }
    clock.at(10000); // long after: no recent off-frame holds anything back
    const FramePlan plan = guard.plan(OutputValue(commanded), manual ? OutputGuard::Command::Manual
                                                                     : OutputGuard::Command::Exact);
    QCOMPARE(shown(plan), expected);
    QVERIFY(plan.refused() || !plan.frames.empty());
}

void OutputGuardTest::recentOffHoldsTheNextOn_data() {
    QTest::addColumn<int>("askedAt"); // ms after Voie 1's off-frame went out
    QTest::addColumn<QString>("expected");
    QTest::newRow("at once") << 0 << "002@50";
    QTest::newRow("20 ms later") << 20 << "002@30";
    QTest::newRow("49.5 ms later, rounded up") << -1 << "002@1";
    QTest::newRow("the dead time later") << 50 << "002@0";
    QTest::newRow("long after") << 5000 << "002@0";
}

// Two commands in quick succession, Voie 1 off then Voie 2 on, keep the dead time between them.
void OutputGuardTest::recentOffHoldsTheNextOn() {
    QFETCH(int, askedAt);
    QFETCH(QString, expected);
    FakeClock clock;
    OutputGuard guard(profileWith(QStringLiteral("1,2"), 50), clock.function());
    clock.at(0);
    guard.frameSent(0x001);
    clock.at(1000);
    guard.frameSent(0x000);
    if (askedAt < 0)
        clock.now += 49500us;
    else
        clock.at(1000 + askedAt);
    QCOMPARE(shown(guard.plan(0x002, OutputGuard::Command::Manual)), expected);
}

void OutputGuardTest::deadTimeFromTheAnswer_data() {
    QTest::addColumn<int>("answeredAfter"); // ms after the off-frame went out; -1: no answer
    QTest::addColumn<int>("onDueAfter");    // the plan's on-frame, ms after the off-frame
    QTest::addColumn<QString>("nextPlan");  // a command for Voie 1 made 60 ms after the off-frame
    QTest::newRow("no answer yet: from the sending") << -1 << 50 << "001@0";
    QTest::newRow("answered at once") << 0 << 50 << "001@0";
    QTest::newRow("answered 40 ms late: the gap at the board stays whole") << 40 << 90 << "001@30";
}

// A line that delivers the off-frame late makes the board switch late; its answer says when at
// the latest, and the dead time counts from there, for the plan's next frame and the next plan.
void OutputGuardTest::deadTimeFromTheAnswer() {
    QFETCH(int, answeredAfter);
    QFETCH(int, onDueAfter);
    QFETCH(QString, nextPlan);
    FakeClock clock;
    OutputGuard guard(profileWith(QStringLiteral("1,2"), 50), clock.function());
    clock.at(0);
    guard.frameSent(0x001);
    guard.frameAnswered();
    clock.at(1000);
    guard.follow(guard.plan(0x002, OutputGuard::Command::Manual));
    const auto off = guard.nextFrame();
    QCOMPARE(off->value, OutputValue(0x000));
    guard.frameSent(*off);
    if (answeredAfter >= 0) {
        clock.at(1000 + answeredAfter);
        guard.frameAnswered();
        clock.at(1000 + answeredAfter + 5);
        guard.frameAnswered(); // said twice: the first answer counts
    }
    QCOMPARE(FakeClock::msOf(guard.nextFrame()->at) - 1000, onDueAfter);

    OutputGuard other(profileWith(QStringLiteral("1,2"), 50), clock.function());
    clock.at(0);
    other.frameSent(0x002);
    clock.at(1000);
    other.frameSent(0x000);
    if (answeredAfter >= 0) {
        clock.at(1000 + answeredAfter);
        other.frameAnswered();
    }
    clock.at(1060);
    QCOMPARE(shown(other.plan(0x001, OutputGuard::Command::Manual)), nextPlan);
}

void OutputGuardTest::maxOnTime_data() {
    // Frames sent at given times ("ms=value"), then the turn-off due: "at value channels", or
    // "none".
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("expected");
    // Voie 3 may stay on 2000 ms, Voie 5 500 ms, Voie 4 2000 ms.
    QTest::newRow("nothing sent") << QStringList() << "none";
    QTest::newRow("on") << QStringList{"0=004"} << "2000 000 004";
    QTest::newRow("counted from the frame that turned it on")
        << QStringList{"0=004", "1000=004", "1500=00C"} << "2000 008 004";
    QTest::newRow("the earliest first") << QStringList{"0=004", "100=014"} << "600 004 010";
    QTest::newRow("then the next") << QStringList{"0=004", "100=014", "600=004"} << "2000 000 004";
    QTest::newRow("two at the same time") << QStringList{"0=00C"} << "2000 000 00C";
    QTest::newRow("off") << QStringList{"0=004", "1500=000"} << "none";
    QTest::newRow("on again, counted again")
        << QStringList{"0=004", "1500=000", "1600=004"} << "3600 000 004";
    QTest::newRow("unlimited outputs") << QStringList{"0=3E3"} << "none";
    QTest::newRow("forgotten board") << QStringList{"0=004", "forget"} << "none";
    QTest::newRow("counted from the first frame after")
        << QStringList{"0=004", "forget", "700=004"} << "2700 000 004";
}

void OutputGuardTest::maxOnTime() {
    QFETCH(QStringList, frames);
    QFETCH(QString, expected);
    BoardProfile profile;
    profile.maxOnTime[2] = 2000;
    profile.maxOnTime[3] = 2000;
    profile.maxOnTime[4] = 500;
    FakeClock clock;
    OutputGuard guard(profile, clock.function());
    for (const QString& frame : frames) {
        if (frame == QLatin1String("forget")) {
            guard.forgetBoard();
            continue;
        }
        clock.at(frame.section(u'=', 0, 0).toInt());
        guard.frameSent(OutputValue(frame.section(u'=', 1).toInt(nullptr, 16)));
    }
    const auto next = guard.nextTurnOff();
    const QString got =
        next ? QStringLiteral("%1 %2 %3")
                   .arg(FakeClock::msOf(next->at))
                   .arg(outputValueText(next->value), outputValueText(next->channels))
             : QStringLiteral("none");
    QCOMPARE(got, expected);
}

void OutputGuardTest::followingPlans_data() {
    // Steps at given times: "T manual V" plans and follows a command, "T raw V" is a frame
    // from elsewhere, "T forget" forgets the board, "T run" writes what falls due up to T,
    // "T during V" writes the frame due and follows the exact command V while it is written.
    QTest::addColumn<QStringList>("script");
    // The frames written, "time:value", with "!" for a turn-off at the maximum on-time.
    QTest::addColumn<QString>("written");

    QTest::newRow("a plan's frames in turn")
        << QStringList{"0 raw 001", "1000 manual 003", "2000 run"} << "1000:000 1050:002";
    // Voie 3 may stay on 30 ms: its turn-off comes first, and the plan's last frame, made
    // before it, leaves it off.
    QTest::newRow("a turn-off during a plan is not undone by it")
        << QStringList{"0 raw 005", "10 manual 006", "200 run"} << "10:004 30:000! 60:002";
    // Found by the fuzz target of the sequence check: a step that ends an output at its very
    // maximum is the step's frame, not a turn-off told to the user.
    QTest::newRow("a frame that ends an output at its maximum is no turn-off")
        << QStringList{"0 raw 000", "10 exact 004", "10 run", "40 exact 000", "100 run"}
        << "10:004 40:000";
    QTest::newRow("a frame due with a turn-off that keeps the output on comes after it")
        << QStringList{"0 raw 000", "10 exact 004", "10 run", "40 exact 014", "100 run"}
        << "10:004 40:000! 40:010";
    QTest::newRow("the last command wins")
        << QStringList{"0 raw 001", "1000 manual 003", "1020 run", "1020 manual 001", "2000 run"}
        << "1000:000 1020:001";
    QTest::newRow("a frame from elsewhere ends the plan")
        << QStringList{"0 raw 001", "1000 manual 003", "1020 run", "1030 raw 000", "2000 run"}
        << "1000:000";
    QTest::newRow("forgetting the board ends the plan")
        << QStringList{"0 raw 001", "1000 manual 003", "1020 run", "1030 forget", "2000 run"}
        << "1000:000";
    // A window's fault box, shown from inside a frame's write, runs the events that command
    // the safe value.
    QTest::newRow("a command given while a frame is written is kept")
        << QStringList{"0 raw 001", "1000 manual 003", "1000 during 008", "2000 run"}
        << "1000:000 1000:008";
    QTest::newRow("a refused command leaves the plan")
        << QStringList{"0 raw 001", "1000 manual 003", "1020 run", "1020 exact 003", "2000 run"}
        << "1000:000 1050:002";
}

// The one loop of a writer of frames, on the test's clock.
void OutputGuardTest::followingPlans() {
    QFETCH(QStringList, script);
    QFETCH(QString, written);
    BoardProfile profile = profileWith(QStringLiteral("1,2"), 50);
    profile.maxOnTime[2] = 30;
    FakeClock clock;
    OutputGuard guard(profile, clock.function());
    QStringList log;
    for (const QString& line : script) {
        const QStringList words = line.split(u' ');
        const int at = words[0].toInt();
        const auto value = [&] { return OutputValue(words[2].toInt(nullptr, 16)); };
        if (words[1] == u"run") {
            while (const auto due = guard.nextFrame()) {
                const qint64 ms = FakeClock::msOf(due->at);
                if (ms > at)
                    break;
                clock.at(std::max(ms, FakeClock::msOf(clock.now)));
                log << QStringLiteral("%1:%2%3")
                           .arg(ms)
                           .arg(outputValueText(due->value))
                           .arg(due->reason == OutputGuard::DueFrame::Reason::MaxOnTime ? "!" : "");
                guard.frameSent(*due);
            }
        }
        if (words[1] == u"during") {
            const auto due = guard.nextFrame();
            QVERIFY(due);
            log << QStringLiteral("%1:%2").arg(at).arg(outputValueText(due->value));
            guard.follow(guard.plan(value(), OutputGuard::Command::Exact));
            guard.frameSent(*due);
        }
        clock.at(at);
        if (words[1] == u"raw")
            guard.frameSent(value());
        else if (words[1] == u"forget")
            guard.forgetBoard();
        else if (words[1] == u"manual" || words[1] == u"exact")
            guard.follow(guard.plan(value(), words[1] == u"manual" ? OutputGuard::Command::Manual
                                                                   : OutputGuard::Command::Exact));
    }
    QCOMPARE(log.join(u' '), written);
}

void OutputGuardTest::startAndSafeValues() {
    FakeClock clock;
    // Without a profile nothing is sent at the start or the end, unless the run asks for a
    // final value of its own.
    const OutputGuard plain({}, clock.function());
    QVERIFY(!plain.startPlan());
    QVERIFY(!plain.safePlan());
    QCOMPARE(shown(*plain.safePlan(0x3FF)), QStringLiteral("3FF@0"));

    BoardProfile profile = profileWith(QStringLiteral("1,2"), 50);
    profile.startValue = 0x002;
    profile.safeValue = 0x000;
    profile.maxOnTime[0] = 300;
    OutputGuard guard(profile, clock.function());
    // The board is unknown when the port opens: Voie 1 may be on.
    QCOMPARE(shown(*guard.startPlan()), QStringLiteral("000@0 002@50"));
    QCOMPARE(shown(*guard.safePlan()), QStringLiteral("000@0"));
    // A final value of the run's own replaces the safe value, under the same rules.
    QCOMPARE(shown(*guard.safePlan(0x003)),
             QStringLiteral("refusé : Voie 1 et Voie 2 sont du même groupe"));

    clock.at(0);
    guard.frameSent(0x001);
    const auto off = guard.nextTurnOff();
    QVERIFY(off);
    QCOMPARE(guard.turnOffText(off->channels),
             QStringLiteral("Voie 1 éteinte au bout de sa durée maximale (300 ms)"));
}

QTEST_GUILESS_MAIN(OutputGuardTest)
#include "tst_outputguard.moc"
