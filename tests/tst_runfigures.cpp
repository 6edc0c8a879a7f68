// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A run's figures from the lateness of its steps and the delays of its answers: the median and
// the worst, the slowest answer, the drift with the jitter set aside, and the line that says them.
#include "core/RunFigures.h"

#include <QTest>

#include <cmath>

using namespace std::chrono;

class RunFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void boundedWhateverTheLength();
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

QTEST_GUILESS_MAIN(RunFiguresTest)
#include "tst_runfigures.moc"
