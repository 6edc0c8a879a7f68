// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The sequencer on its own, without a window: its modes, the steps it says are due and when,
// the end of a sequence, "Arrêt" and a halt.
#include "StepsOfValues.h"
#include "core/Sequencer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

using Mode = Sequencer::Mode;

// What a playback said, in order: "step <n> <value in hex>", "end", or a mode.
class Recorder : public QObject {
public:
    explicit Recorder(Sequencer& sequencer) {
        connect(&sequencer, &Sequencer::stepDue, this, [this](int number, OutputValue value) {
            said << QStringLiteral("step %1 %2").arg(number).arg(value, 3, 16, QLatin1Char('0'));
            times << clock.elapsed();
        });
        connect(&sequencer, &Sequencer::sequenceEnded, this, [this] {
            said << QStringLiteral("end");
            times << clock.elapsed();
        });
        connect(&sequencer, &Sequencer::modeChanged, this, [this](Mode mode) {
            said << QString::fromLatin1(QMetaEnum::fromType<Mode>().valueToKey(int(mode)));
        });
        clock.start();
    }
    QStringList said;
    QList<qint64> times; // ms after the recorder was made, of each step and end
    QElapsedTimer clock;
};

} // namespace

class SequencerTest : public QObject {
    Q_OBJECT
private slots:
    void continuousPlayToTheEnd();
    void stepByStepToTheEndAndAgain();
    void stop_data();
    void stop();
    void missingAnswerHaltsContinuousPlayOnly_data();
    void missingAnswerHaltsContinuousPlayOnly();
    void abortedStepStaysTheNextOne();
    void editingAndLoading();
};

void SequencerTest::continuousPlayToTheEnd() {
    Sequencer sequencer;
    sequencer.load(stepsOfValues({0x001, 0x200, 0x3FF}));
    sequencer.setStepDuration(100);
    Recorder recorder(sequencer);
    sequencer.startContinuous();
    QCOMPARE(sequencer.mode(), Mode::Continuous);
    QVERIFY(recorder.said.size() == 1); // nothing is due at the start
    QTRY_COMPARE_WITH_TIMEOUT(sequencer.mode(), Mode::Idle, 3000);
    QCOMPARE(recorder.said,
             (QStringList{"Continuous", "step 1 001", "step 2 200", "step 3 3ff", "end", "Idle"}));
    // One step duration after the start, then one apart, the end one after the last; never early.
    for (int n = 0; n < recorder.times.size(); ++n) {
        const qint64 since = recorder.times[n] - (n ? recorder.times[n - 1] : 0);
        QVERIFY2(since >= 99, qPrintable(QStringLiteral("%1: %2 ms").arg(n).arg(since)));
    }
    QCOMPARE(sequencer.currentStep(), 1);
    QVERIFY(!sequencer.timer().isActive());
}

void SequencerTest::stepByStepToTheEndAndAgain() {
    Sequencer sequencer;
    sequencer.load(stepsOfValues({0x00A, 0x0B0}));
    Recorder recorder(sequencer);
    for (int press = 1; press <= 4; ++press)
        sequencer.playNextStep();
    QCOMPARE(recorder.said, (QStringList{"StepByStep", "step 1 00a", "step 2 0b0", "end", "Idle",
                                         "StepByStep", "step 1 00a"}));
    QCOMPARE(sequencer.mode(), Mode::StepByStep);
    QCOMPARE(sequencer.currentStep(), 2);
    QTest::qWait(sequencer.stepDuration() + 100);
    QCOMPARE(recorder.said.size(), 7); // no timer in this mode
}

void SequencerTest::stop_data() {
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<bool>("halted");
    QTest::newRow("continuous") << true << false;
    QTest::newRow("halted") << true << true;
    QTest::newRow("step by step") << false << false;
}

void SequencerTest::stop() {
    QFETCH(bool, continuous);
    QFETCH(bool, halted);
    Sequencer sequencer;
    sequencer.load(stepsOfValues({0x001, 0x002, 0x003, 0x004}));
    sequencer.setStepDuration(100);
    QSignalSpy due(&sequencer, &Sequencer::stepDue);
    QSignalSpy ended(&sequencer, &Sequencer::sequenceEnded);
    if (continuous) {
        sequencer.startContinuous();
        QVERIFY(due.wait(2000));
        if (halted)
            sequencer.halt();
    } else {
        sequencer.playNextStep();
        sequencer.playNextStep();
    }
    sequencer.stop();
    QCOMPARE(sequencer.mode(), Mode::Idle);
    QCOMPARE(sequencer.currentStep(), 1);
    QVERIFY(!sequencer.timer().isActive());
    const qsizetype stepsSoFar = due.count();
    QTest::qWait(250);
    QCOMPARE(due.count(), stepsSoFar);
    QCOMPARE(ended.count(), 0); // "Arrêt" is not the end of the sequence

    sequencer.playNextStep(); // starts again at step 1
    QCOMPARE(due.last().at(0).toInt(), 1);
}

void SequencerTest::missingAnswerHaltsContinuousPlayOnly_data() {
    QTest::addColumn<bool>("continuous");
    QTest::newRow("continuous") << true;
    QTest::newRow("step by step") << false;
}

// The owner halts while step 2 goes out, as a missing answer found at its send does.
void SequencerTest::missingAnswerHaltsContinuousPlayOnly() {
    QFETCH(bool, continuous);
    Sequencer sequencer;
    sequencer.load(stepsOfValues({0x001, 0x002, 0x003}));
    sequencer.setStepDuration(100);
    QList<int> due;
    connect(&sequencer, &Sequencer::stepDue, this, [&](int number) {
        due << number;
        if (number == 2)
            sequencer.halt();
    });
    if (continuous) {
        sequencer.startContinuous();
        QTRY_COMPARE_WITH_TIMEOUT(due.size(), 2, 2000);
    } else {
        sequencer.playNextStep();
        sequencer.playNextStep();
    }
    QCOMPARE(sequencer.currentStep(), 3); // the step went out all the same
    QCOMPARE(sequencer.mode(), continuous ? Mode::Halted : Mode::StepByStep);
    QVERIFY(!sequencer.timer().isActive());
    QTest::qWait(300);
    QCOMPARE(due, (QList<int>{1, 2}));
    if (!continuous) {
        sequencer.playNextStep(); // step by step goes on
        QCOMPARE(due, (QList<int>{1, 2, 3}));
    }
    sequencer.stop();
    QCOMPARE(sequencer.mode(), Mode::Idle);
}

void SequencerTest::abortedStepStaysTheNextOne() {
    Sequencer sequencer;
    sequencer.load(stepsOfValues({0x001, 0x002}));
    sequencer.setStepDuration(100);
    connect(&sequencer, &Sequencer::stepDue, this, [&] { sequencer.abortStep(); });
    sequencer.startContinuous();
    QTRY_COMPARE_WITH_TIMEOUT(sequencer.mode(), Mode::Halted, 2000);
    QCOMPARE(sequencer.currentStep(), 1);
    QVERIFY(!sequencer.timer().isActive());
}

void SequencerTest::editingAndLoading() {
    Sequencer sequencer;
    QSignalSpy changed(&sequencer, &Sequencer::tableChanged);
    QSignalSpy cell(&sequencer, &Sequencer::cellChanged);
    QCOMPARE(sequencer.stepCount(), 1);
    QCOMPARE(sequencer.table().cell(0, 1), QStringLiteral("1 >>"));
    sequencer.appendStep();
    QCOMPARE(sequencer.stepCount(), 2);
    QCOMPARE(sequencer.table().cell(0, 2), QStringLiteral("2 >>"));
    QVERIFY(!sequencer.paintCell(1, 2, QStringLiteral("1")).isEmpty());
    QVERIFY(sequencer.paintCell(1, 3, QStringLiteral("1")).isEmpty()); // past the last step
    QCOMPARE(sequencer.table().cell(1, 3), QString());
    QCOMPARE(sequencer.stepValue(2), OutputValue(0x200));
    QCOMPARE(cell.count(), 1);
    sequencer.removeLastStep();
    QCOMPARE(sequencer.stepCount(), 1);
    QCOMPARE(changed.count(), 2);

    sequencer.playNextStep();
    QCOMPARE(sequencer.currentStep(), 2);
    sequencer.load(stepsOfValues({0x3FF, 0x000, 0x155}));
    QCOMPARE(sequencer.stepCount(), 3);
    QCOMPARE(sequencer.currentStep(), 1); // a loaded sequence plays from its start
    QCOMPARE(sequencer.stepValue(3), OutputValue(0x155));
    QCOMPARE(changed.count(), 3);
}

QTEST_GUILESS_MAIN(SequencerTest)
#include "tst_sequencer.moc"
