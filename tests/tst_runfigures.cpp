// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A run's figures from the lateness of its steps and the delays of its answers: the median and
// the worst, the slowest answer, the drift with the jitter set aside, and the line that says them;
// and the record that keeps them with the run's timeline.
#include "core/RunFigures.h"
#include "core/RunRecord.h"

#include <QTest>

#include <cerrno>
#include <cmath>

using namespace std::chrono;

class RunFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void boundedWhateverTheLength();
    void recordAsTheRunGoes();
};

void RunFiguresTest::figures_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("stepUs");
    // Step k's lateness in µs: a + b·k + an alternating jitter of ±c, and d on the middle step.
    QTest::addColumn<int>("base");
    QTest::addColumn<double>("slope");
    QTest::addColumn<int>("jitter");
    QTest::addColumn<int>("spike");
    QTest::addColumn<QString>("text");

    QTest::newRow("one step") << 1 << 10'000 << 0 << 0.0 << 0 << 0
                              << "1 pas, retard médian 0 ms, pire 0 ms, réponse la plus lente "
                                 "2 ms, dérive 0 ms";
    QTest::newRow("steady, one spike")
        << 1024 << 10'000 << 20 << 0.0 << 0 << 900
        << "1024 pas, retard médian 0,02 ms, pire 0,92 ms, réponse la plus lente 2,5 ms, dérive "
           "0 ms";
    QTest::newRow("jitter without a trend")
        << 1000 << 10'000 << 50 << 0.0 << 40 << 0
        << "1000 pas, retard médian 0,01 ms, pire 0,09 ms, réponse la plus lente 2,5 ms, dérive "
           "0 ms";
    QTest::newRow("a trend through the jitter")
        << 1001 << 10'000 << 0 << 1.0 << 30 << 0
        << "1001 pas, retard médian 0,5 ms, pire 1,03 ms, réponse la plus lente 2,5 ms, dérive "
           "1 ms";
    QTest::newRow("late beyond the exact bins, over an hour")
        << 400 << 10'000'000 << 20'000 << 0.0 << 0 << 0
        << "400 pas, retard médian 20 ms, pire 20 ms, réponse la plus lente 2,5 ms, dérive 0 ms";
}

void RunFiguresTest::figures() {
    QFETCH(int, steps);
    QFETCH(int, stepUs);
    QFETCH(int, base);
    QFETCH(double, slope);
    QFETCH(int, jitter);
    QFETCH(int, spike);
    QFETCH(QString, text);
    RunFigures figures;
    for (int k = 0; k < steps; ++k) {
        const double lateUs =
            base + slope * k + (k % 2 ? jitter : -jitter) + (k == steps / 2 ? spike : 0);
        figures.addStep(microseconds(qint64(k) * stepUs),
                        microseconds(std::max<qint64>(0, std::llround(lateUs))));
        figures.addAnswer(microseconds(2000 + (k * 37) % 500));
    }
    QCOMPARE(figures.steps(), steps);
    QCOMPARE(figures.text(), text);
    QCOMPARE(qsizetype(figures.latenessUs().size()), qsizetype(steps));
}

// An endless loop keeps its figures in a bounded space: the picture keeps its first steps, and
// the median stays within 1 % of the truth far beyond the exact range.
void RunFiguresTest::boundedWhateverTheLength() {
    RunFigures figures;
    const qint64 steps = 3 * qint64(RunFigures::KeptLateness);
    for (qint64 k = 0; k < steps; ++k)
        figures.addStep(milliseconds(10 * k), microseconds(123'456 + k % 3));
    QCOMPARE(qsizetype(figures.latenessUs().size()), qsizetype(RunFigures::KeptLateness));
    QCOMPARE(figures.steps(), steps);
    QCOMPARE(figures.worstLateness(), microseconds(123'458));
    const double median = double(duration_cast<microseconds>(figures.medianLateness()).count());
    QVERIFY2(std::abs(median - 123'457) <= 1234.57, qPrintable(QString::number(median)));
    QVERIFY(qAbs(duration_cast<microseconds>(figures.drift()).count()) <= 1);
}

// Handed to its sink event by event, a late step and each note said once after the closing
// time; a sink that fails is given nothing more, and its error is kept.
void RunFiguresTest::recordAsTheRunGoes() {
    QByteArray written;
    int calls = 0;
    int failAt = 0;
    RunRecord::Start start{0x001,
                           milliseconds(10),
                           [&](QByteArrayView bytes) {
                               ++calls;
                               if (calls == failAt)
                                   return ENOSPC;
                               written += bytes.toByteArray();
                               return 0;
                           },
                           {}};
    RunRecord record(start);
    record.stepSent(1, 1, {}, {});
    record.frameSent({}, 0x001);
    const int afterFirstStep = calls;
    record.answered(microseconds(2100), microseconds(2100));
    QVERIFY(written.endsWith("#2100\n1+\n"));
    record.stepSent(2, 1, milliseconds(10), microseconds(15'250));
    record.frameSent(microseconds(15'250), 0x003);
    record.note(microseconds(15'300), QStringLiteral("pas de réponse"));
    record.note(microseconds(15'400), QStringLiteral("pas de réponse"));
    record.finish(microseconds(16'000));
    record.frameSent(microseconds(17'000), 0x000);
    QCOMPARE(record.writeError(), 0);
    QVERIFY2(written.endsWith("#15250\n1\"\n#16000\n"
                              "$comment 15250 us : le pas 2, passage 1 est parti 5,25 ms apres son "
                              "echeance (pas de 10 ms) $end\n"
                              "$comment 15300 us : pas de reponse $end\n"),
             written.right(300).replace('\n', '|').constData());
    QCOMPARE(record.figures().steps(), 2);
    QCOMPARE(record.figures().worstLateness(), microseconds(5250));
    QVERIFY(afterFirstStep >= 1);

    written.clear();
    calls = 0;
    failAt = 2;
    RunRecord failing(start);
    failing.stepSent(1, 1, {}, {});
    failing.answered(microseconds(2000), microseconds(2000));
    failing.frameSent(microseconds(10'000), 0x002);
    failing.finish(microseconds(20'000));
    QCOMPARE(failing.writeError(), ENOSPC);
    QCOMPARE(calls, 2);
    QVERIFY(written.startsWith("$date ") && !written.contains("#10000"));
    // Without a sink, the figures only.
    RunRecord figuresOnly({0x001, milliseconds(10), {}, {}});
    figuresOnly.stepSent(1, 1, {}, microseconds(40));
    figuresOnly.finish(microseconds(100));
    QCOMPARE(figuresOnly.figures().steps(), 1);
}

QTEST_GUILESS_MAIN(RunFiguresTest)
#include "tst_runfigures.moc"
