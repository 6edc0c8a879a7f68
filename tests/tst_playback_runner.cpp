// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's playback without a window: which plays may start under the profile, each kind of
// play driven tick by tick on a fake clock, what goes to the output and what is shown, a step the
// guard refuses, and the record the run leaves.
#include "StepsOfValues.h"
#include "core/OutputModel.h"
#include "core/PlaybackRunner.h"
#include "core/Sequencer.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <tuple>

namespace {

// Voie 1 and Voie 2 interlocked; Voie 3 may stay on 2000 ms.
BoardProfile benchProfile() {
    BoardProfile profile;
    profile.groups = {{QStringLiteral("moteur"), 0x003}};
    profile.maxOnTime[2] = 2000;
    return profile;
}

// Late by this much on the fake clock, each step: the record's lateness comes from the clock.
constexpr qint64 LatenessUs = 250;

struct Run {
    Sequencer sequencer;
    OutputModel outputs;
    qint64 nowUs = 1'000'000;
    QList<int> sent;
    // The value the guard refuses, and the value whose write fails.
    int refused = -1;
    int unwritable = -1;
    // What the line does with a value sent: by default its one frame leaves at once, said as
    // the link says it.
    std::function<void(OutputValue)> onTheWire = [this](OutputValue value) {
        runner.recordFrame(value, std::chrono::nanoseconds::zero());
    };
    PlaybackRunner runner{sequencer, outputs,
                          [this](OutputValue value) {
                              if (value == unwritable)
                                  throw std::runtime_error("écriture impossible");
                              if (value == refused)
                                  return QStringLiteral("Voie 2 refusée");
                              sent << value;
                              onTheWire(value);
                              return QString();
                          },
                          [this] { return nowUs; }};

    // A tick of continuous play, or a press of "Lecture pas à pas", one step duration later.
    void next(bool byHand) {
        nowUs += qint64(sequencer.stepDuration()) * 1000 + LatenessUs;
        if (byHand)
            runner.playNextStep();
        else
            sequencer.tick();
    }
};

} // namespace

class PlaybackRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void play_data();
    void play();
    void aFrameNotWrittenEndsTheRecordWithItsFault();
    void aDeadTimeIsInTheRecordAndNoLateness();
};

void PlaybackRunnerTest::play_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("withProfile");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QString>("playRefusal");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QString>("stepRefusal");
    QTest::addColumn<Sequencer::Mode>("modeAfter");
    QTest::addColumn<int>("recordedSteps");
    QTest::addColumn<bool>("recordFinished");

    using Mode = Sequencer::Mode;
    const QList<int> three{0x001, 0x002, 0x004};
    QTest::newRow("continuous, to the end")
        << "continuous" << three << false << -1 << 4 << "" << three << QList<int>{1, 2, 3} << ""
        << Mode::Idle << 3 << true;
    QTest::newRow("loop, its first step again after its last")
        << "loop" << three << false << -1 << 5 << "" << QList<int>{1, 2, 4, 1, 2}
        << QList<int>{1, 2, 3, 1, 2} << "" << Mode::Continuous << 5 << false;
    QTest::newRow("from step 2") << "from 2" << three << false << -1 << 3 << "" << QList<int>{2, 4}
                                 << QList<int>{2, 3} << "" << Mode::Idle << 2 << true;
    QTest::newRow("step by step: no record")
        << "by hand" << three << false << -1 << 2 << "" << QList<int>{1, 2} << QList<int>{1, 2}
        << "" << Mode::StepByStep << -1 << false;
    QTest::newRow("two outputs of a group: nothing plays")
        << "continuous" << QList<int>{0x000, 0x003} << true << -1 << 2
        << "Pas 2 : Voie 1 et Voie 2 sont du même groupe" << QList<int>{} << QList<int>{} << ""
        << Mode::Idle << -1 << false;
    QTest::newRow("the same from the step after the fault plays")
        << "from 3" << QList<int>{0x000, 0x003, 0x001} << true << -1 << 1 << "" << QList<int>{0x001}
        << QList<int>{3} << "" << Mode::Continuous << 1 << false;
    QTest::newRow("a loop is checked across its end")
        << "loop" << QList<int>{0x004, 0x000, 0x004, 0x004} << true << -1 << 1
        << "Pas 3 : Voie 3 reste allumée 3000 ms, plus que sa durée maximale de 2000 ms"
        << QList<int>{} << QList<int>{} << "" << Mode::Idle << -1 << false;
    QTest::newRow("an output on too long stops a timed play")
        << "continuous" << QList<int>{0x004, 0x004, 0x004} << true << -1 << 1
        << "Pas 1 : Voie 3 reste allumée 3000 ms, plus que sa durée maximale de 2000 ms"
        << QList<int>{} << QList<int>{} << "" << Mode::Idle << -1 << false;
    QTest::newRow("but not a play by hand, whose steps last what the user takes")
        << "by hand" << QList<int>{0x004, 0x004, 0x004} << true << -1 << 3 << ""
        << QList<int>{4, 4, 4} << QList<int>{1, 2, 3} << "" << Mode::StepByStep << -1 << false;
    QTest::newRow("a step the guard refuses halts the play at it")
        << "continuous" << three << false << 0x002 << 3 << "" << QList<int>{0x001} << QList<int>{1}
        << "Pas 2 : Voie 2 refusée" << Mode::Halted << 1 << true;
}

void PlaybackRunnerTest::play() {
    QFETCH(QString, kind);
    QFETCH(QList<int>, steps);
    QFETCH(bool, withProfile);
    QFETCH(int, refused);
    QFETCH(int, moves);
    QFETCH(QString, playRefusal);
    QFETCH(QList<int>, sent);
    QFETCH(QList<int>, shown);
    QFETCH(QString, stepRefusal);
    QFETCH(Sequencer::Mode, modeAfter);
    QFETCH(int, recordedSteps);
    QFETCH(bool, recordFinished);

    Run run;
    run.sequencer.load(stepsOfValues(steps));
    run.refused = refused;
    BoardProfile profile = benchProfile();
    profile.deadTime = 50;
    if (withProfile)
        run.runner.setProfile(profile);
    QObject::connect(&run.sequencer, &Sequencer::stepDue, &run.runner, &PlaybackRunner::outputStep);
    QObject::connect(&run.sequencer, &Sequencer::modeChanged, &run.runner,
                     &PlaybackRunner::followMode);
    QObject::connect(&run.sequencer, &Sequencer::sequenceEnded, &run.runner,
                     &PlaybackRunner::finishRecord);
    QSignalSpy refusals(&run.runner, &PlaybackRunner::playRefused);
    QSignalSpy stepRefusals(&run.runner, &PlaybackRunner::stepRefused);
    QSignalSpy numbers(&run.runner, &PlaybackRunner::stepNumberShown);

    const bool byHand = kind == QLatin1String("by hand");
    bool started = false;
    if (kind == QLatin1String("continuous"))
        started = run.runner.playContinuous();
    else if (kind == QLatin1String("loop"))
        started = run.runner.playLoop();
    else if (kind.startsWith(QLatin1String("from ")))
        started = run.runner.playFrom(kind.mid(5).toInt());
    if (started || byHand)
        for (int i = 0; i < moves; ++i)
            run.next(byHand);

    QCOMPARE(refusals.isEmpty() ? QString() : refusals.first().first().toString(), playRefusal);
    QCOMPARE(run.sent, sent);
    QList<int> numbersShown;
    for (const QList<QVariant>& signal : numbers)
        numbersShown << signal.first().toInt();
    QCOMPARE(numbersShown, shown);
    QCOMPARE(stepRefusals.isEmpty() ? QString() : stepRefusals.first().first().toString(),
             stepRefusal);
    QCOMPARE(run.sequencer.mode(), modeAfter);

    const PlayRecord& record = run.runner.lastPlay();
    QCOMPARE(record.steps(), qint64(qMax(recordedSteps, 0)));
    QCOMPARE(run.runner.playRecorded(), recordFinished);
    // Every step of a timed play is due one duration after the one before, and the fake clock
    // made each one late by the same amount.
    for (const PlayRecord::Frame& frame : record.frames())
        QCOMPARE(frame.latenessUs(), LatenessUs * (frame.dueUs / 1'000'000));

    // "Arrêt" says whether a fault had halted the play; the safe value it sends next is the
    // last frame of a play still going, and then the record ends.
    const qsizetype framesBefore = record.frames().size();
    QCOMPARE(run.runner.stop(), modeAfter == Sequencer::Mode::Halted);
    QCOMPARE(run.sequencer.mode(), Sequencer::Mode::Idle);
    run.runner.recordFrame(0x000, std::chrono::nanoseconds::zero());
    run.runner.finishRecord();
    QCOMPARE(run.runner.playRecorded(), recordedSteps >= 0);
    if (modeAfter == Sequencer::Mode::Continuous) {
        QCOMPARE(qsizetype(record.frames().size()), framesBefore + 1);
        QCOMPARE(record.frames().back().kind, PlayRecord::Frame::Kind::NoStep);
        QCOMPARE(record.frames().back().value, 0x000);
    } else {
        QCOMPARE(qsizetype(record.frames().size()), framesBefore);
    }
}

void PlaybackRunnerTest::aFrameNotWrittenEndsTheRecordWithItsFault() {
    Run run;
    run.sequencer.load(stepsOfValues({0x001, 0x002, 0x004}));
    run.unwritable = 0x002;
    QObject::connect(&run.sequencer, &Sequencer::modeChanged, &run.runner,
                     &PlaybackRunner::followMode);
    QVERIFY(run.runner.playContinuous());
    run.nowUs += 1'000'000;
    run.runner.outputStep(1, 0x001);
    run.runner.recordAnswer();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, run.runner.outputStep(2, 0x002));
    QCOMPARE(run.runner.stepOnTheLine(), 0);
    QCOMPARE(run.sequencer.mode(), Sequencer::Mode::Halted);
    run.runner.stop();
    QVERIFY(run.runner.playRecorded());
    // Step 2 never left: the record says why, and counts what the board got.
    QCOMPARE(run.runner.lastPlay().steps(), 1);
    QVERIFY(run.runner.lastPlay().vcd().contains("La trame du pas 2 n'a pas pu etre ecrite."));
}

// A step that goes out as two frames under a dead time: both in the record at the time each left,
// the second due at the step's time plus the hold its plan gave it; the safe value at the end is
// in the timeline, not in the figures.
void PlaybackRunnerTest::aDeadTimeIsInTheRecordAndNoLateness() {
    Run run;
    BoardProfile profile = benchProfile();
    profile.deadTime = 80;
    profile.names[0] = QStringLiteral("Moteur avant");
    run.runner.setProfile(profile);
    run.sequencer.load(stepsOfValues({0x001, 0x002}));
    run.sequencer.setStepDuration(200);
    QObject::connect(&run.sequencer, &Sequencer::stepDue, &run.runner, &PlaybackRunner::outputStep);
    QObject::connect(&run.sequencer, &Sequencer::modeChanged, &run.runner,
                     &PlaybackRunner::followMode);
    QObject::connect(&run.sequencer, &Sequencer::sequenceEnded, &run.runner,
                     [&run] { run.runner.recordFrame(0x000, std::chrono::nanoseconds::zero()); });
    QObject::connect(&run.sequencer, &Sequencer::sequenceEnded, &run.runner,
                     &PlaybackRunner::finishRecord);
    const auto hold = std::chrono::milliseconds(81);
    // Voie 2 goes on after the group's off-frame: held back by the plan.
    run.onTheWire = [&run, hold](OutputValue value) {
        if (value == 0x002) {
            run.runner.recordFrame(0x000, std::chrono::nanoseconds::zero());
            return;
        }
        run.runner.recordFrame(value, std::chrono::nanoseconds::zero());
    };
    QVERIFY(run.runner.playContinuous());
    run.next(false); // step 1, 250 µs late
    run.runner.recordAnswer();
    run.next(false); // step 2's off-frame, 500 µs late
    run.runner.recordAnswer();
    // Its on-frame 40 µs after the time its plan gave it.
    run.nowUs += 81'000 - 500 + 40;
    run.runner.recordFrame(0x002, hold);
    run.runner.recordAnswer();
    run.next(false); // the end, and the safe value

    QVERIFY(run.runner.playRecorded());
    const PlayRecord& record = run.runner.lastPlay();
    using Kind = PlayRecord::Frame::Kind;
    QList<std::tuple<Kind, int, qint64, qint64>> frames; // kind, value, due, lateness
    for (const PlayRecord::Frame& frame : record.frames())
        frames.append({frame.kind, frame.value, frame.dueUs, frame.latenessUs()});
    const qint64 endUs = record.frames().back().sentUs;
    const QList<std::tuple<Kind, int, qint64, qint64>> expected{
        {Kind::StepStart, 0x001, 200'000, 250},
        {Kind::StepStart, 0x000, 400'000, 500},
        {Kind::Held, 0x002, 481'000, 40},
        {Kind::NoStep, 0x000, endUs, 0},
    };
    QCOMPARE(frames, expected);
    QCOMPARE(record.figuresText().left(15), QStringLiteral("2 pas (3 trames"));
    QCOMPARE(record.figures().worstLateness(), std::chrono::microseconds(500));
    // The wires carry the profile's names.
    QVERIFY(record.vcd().contains(" Voie_1_Moteur_avant $end"));
}

QTEST_GUILESS_MAIN(PlaybackRunnerTest)
#include "tst_playback_runner.moc"
