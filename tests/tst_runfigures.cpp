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

namespace {

// Frame k's lateness in µs: a + b·k + an alternating jitter of ±c, and d on the middle frame.
QList<int> latenessOf(int count, int base, double slope, int jitter, int spike) {
    QList<int> lateness;
    for (int k = 0; k < count; ++k)
        lateness << int(
            std::max<qint64>(0, std::llround(base + slope * k + (k % 2 ? jitter : -jitter) +
                                             (k == count / 2 ? spike : 0))));
    return lateness;
}

QList<int> answersOf(int count) {
    QList<int> answers;
    for (int k = 0; k < count; ++k)
        answers << 2000 + (k * 37) % 500;
    return answers;
}

} // namespace

class RunFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void boundedWhateverTheLength();
    void recordAsTheRunGoes();
};

// Frames given by their lateness against the plan, `framesPerStep` to a step (the later ones
// held `holdUs` after the first, as a dead time holds them), each answered its delay after
// (-1: no answer).
void RunFiguresTest::figures_data() {
    QTest::addColumn<int>("stepUs");
    QTest::addColumn<int>("framesPerStep");
    QTest::addColumn<QList<int>>("latenessUs");
    QTest::addColumn<QList<int>>("answerUs");
    QTest::addColumn<QString>("text");

    QTest::newRow("one step") << 10'000 << 1 << QList<int>{0} << QList<int>{2000}
                              << "1 pas, retard médian 0 ms, pire 0 ms, réponse la plus lente "
                                 "2 ms, dérive 0 ms";
    // With an even count, the lower of the two middle ones: 40 µs, never the mean 50 µs.
    QTest::newRow("even count, the lower median")
        << 100'000 << 1 << QList<int>{60, 40, 40, 60} << QList<int>{300, 2100, 400, 350}
        << "4 pas, retard médian 0,04 ms, pire 0,06 ms, réponse la plus lente 2,1 ms, dérive "
           "0 ms";
    QTest::newRow("odd count, the middle one")
        << 100'000 << 1 << QList<int>{10, 123'456, 30} << QList<int>{500, 500, 500}
        << "3 pas, retard médian 0,03 ms, pire 123,46 ms, réponse la plus lente 0,5 ms, dérive "
           "0,02 ms";
    QTest::newRow("none answered")
        << 100'000 << 1 << QList<int>{10, 20} << QList<int>{-1, -1}
        << "2 pas, retard médian 0,01 ms, pire 0,02 ms, aucune réponse, dérive 0,01 ms";
    // A dead time holds the second frame of each step: on time against its plan, no lateness.
    QTest::newRow("steps of two frames")
        << 200'000 << 2 << QList<int>{30, 50, 20, 60, 40, 30, 30, 50}
        << QList<int>{100, 100, 100, 100, 100, 100, 100, 120}
        << "4 pas (8 trames), retard médian 0,03 ms, pire 0,06 ms, réponse la plus lente 0,12 ms, "
           "dérive 0 ms";
    QTest::newRow("steady, one spike")
        << 10'000 << 1 << latenessOf(1024, 20, 0, 0, 900) << answersOf(1024)
        << "1024 pas, retard médian 0,02 ms, pire 0,92 ms, réponse la plus lente 2,5 ms, dérive "
           "0 ms";
    QTest::newRow("jitter without a trend")
        << 10'000 << 1 << latenessOf(1000, 50, 0, 40, 0) << answersOf(1000)
        << "1000 pas, retard médian 0,01 ms, pire 0,09 ms, réponse la plus lente 2,5 ms, dérive "
           "0 ms";
    QTest::newRow("a trend through the jitter")
        << 10'000 << 1 << latenessOf(1001, 0, 1.0, 30, 0) << answersOf(1001)
        << "1001 pas, retard médian 0,5 ms, pire 1,03 ms, réponse la plus lente 2,5 ms, dérive "
           "1 ms";
    QTest::newRow("late beyond the exact bins, over an hour")
        << 10'000'000 << 1 << latenessOf(400, 20'000, 0, 0, 0) << answersOf(400)
        << "400 pas, retard médian 20 ms, pire 20 ms, réponse la plus lente 2,5 ms, dérive 0 ms";
    // Past the frames kept one by one, every frame still counts, the median too.
    QList<int> many = latenessOf(70'000, 20, 0, 0, 0);
    for (int k = 0; k < 40'000; ++k)
        many[many.size() - 1 - k] = 90;
    QTest::newRow("more than 65 536")
        << 10'000 << 1 << many << answersOf(70'000)
        << "70000 pas, retard médian 0,09 ms, pire 0,09 ms, réponse la plus lente 2,5 ms, "
           "dérive 0,1 ms";
}

void RunFiguresTest::figures() {
    QFETCH(int, stepUs);
    QFETCH(int, framesPerStep);
    QFETCH(QList<int>, latenessUs);
    QFETCH(QList<int>, answerUs);
    QFETCH(QString, text);
    constexpr qint64 HoldUs = 81'000;
    RunFigures figures;
    for (int k = 0; k < latenessUs.size(); ++k) {
        const auto due =
            microseconds(qint64(k / framesPerStep) * stepUs + (k % framesPerStep) * HoldUs);
        if (k % framesPerStep == 0)
            figures.addStep(due, microseconds(latenessUs[k]));
        else
            figures.addFrame(due, microseconds(latenessUs[k]));
        if (answerUs[k] >= 0)
            figures.addAnswer(microseconds(answerUs[k]));
    }
    QCOMPARE(figures.text(), text);
    QCOMPARE(figures.frames(), qint64(latenessUs.size()));
    QCOMPARE(qsizetype(figures.latenessUs().size()),
             std::min(latenessUs.size(), qsizetype(RunFigures::KeptLateness)));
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
