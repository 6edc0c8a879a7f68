// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record of the window's continuous play: its figures, its bounds, and its timeline as the
// readers of the field take it.
#include "VcdReaders.h"
#include "core/PlayRecord.h"
#include "core/RunRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <tuple>

class PlayRecordTest : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void boundedWhateverTheRun();
    void readersTakeTheRun();
};

// Steps k = 1.. due at k × step, each sent its lateness after, each answered its delay after
// (-1: no answer); step 2 may go out as two frames, the second held `holdUs` by the plan.
// The window's record and the programs' (RunRecord, behind `play --stats`) give the same line.
void PlayRecordTest::figures_data() {
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QList<int>>("latenessUs");
    QTest::addColumn<QList<int>>("answerUs");
    QTest::addColumn<int>("holdUs");
    QTest::addColumn<QString>("text");
    QTest::newRow("one step") << 100 << QList<int>{20} << QList<int>{1500} << -1
                              << "1 pas, retard médian 0,02 ms, pire 0,02 ms, réponse la plus "
                                 "lente 1,5 ms, dérive 0 ms";
    QTest::newRow("steady lateness: no drift")
        << 100 << QList<int>{60, 40, 40, 60} << QList<int>{300, 2100, 400, 350} << -1
        << "4 pas, retard médian 0,04 ms, pire 0,06 ms, réponse la plus lente 2,1 ms, dérive "
           "0 ms";
    // 1 µs more at every 100 ms over 300 ms from the first step to the last.
    QTest::newRow("lateness that grows")
        << 100 << QList<int>{0, 100, 200, 300} << QList<int>{500, 500, 500, 500} << -1
        << "4 pas, retard médian 0,1 ms, pire 0,3 ms, réponse la plus lente 0,5 ms, dérive "
           "0,3 ms";
    QTest::newRow("a step late by more than a step")
        << 100 << QList<int>{10, 123456, 10} << QList<int>{-1, -1, -1} << -1
        << "3 pas, retard médian 0,01 ms, pire 123,46 ms, aucune réponse, dérive 0 ms";
    QTest::newRow("a frame held for a dead time")
        << 200 << QList<int>{20, 30, 20} << QList<int>{500, 500, 500} << 81'000
        << "3 pas (4 trames), retard médian 0,02 ms, pire 0,03 ms, réponse la plus lente 0,5 ms, "
           "dérive 0 ms";
}

void PlayRecordTest::figures() {
    QFETCH(int, stepMs);
    QFETCH(QList<int>, latenessUs);
    QFETCH(QList<int>, answerUs);
    QFETCH(int, holdUs);
    QFETCH(QString, text);
    PlayRecord record(stepMs, 0);
    RunRecord programs({0, std::chrono::milliseconds(stepMs), {}, {}});
    const auto at = [](qint64 us) { return std::chrono::microseconds(us); };
    for (int k = 0; k < latenessUs.size(); ++k) {
        const qint64 due = (k + 1) * qint64(stepMs) * 1000;
        qint64 sent = due + latenessUs[k];
        record.stepSent(due, sent, OutputValue(k));
        programs.stepSent(k + 1, 1, at(due), at(sent));
        if (k == 1 && holdUs >= 0) {
            // The others of the group went off first; the step's value, on time by its plan.
            record.answered(sent + 100);
            programs.answered(at(sent + 100), at(100));
            sent = due + holdUs + 10;
            record.frameSent(due + holdUs, sent, OutputValue(k));
            programs.heldFrameSent(k + 1, 1, at(due + holdUs), at(sent));
        }
        if (answerUs[k] >= 0) {
            record.answered(sent + answerUs[k]);
            programs.answered(at(sent + answerUs[k]), at(answerUs[k]));
        }
    }
    record.finish(qint64(latenessUs.size() + 1) * stepMs * 1000);
    QVERIFY(record.isFinished());
    QCOMPARE(record.figuresText(), text);
    QCOMPARE(programs.figures().text(), text);
}

// A loop may play for days: past the frames kept one by one, the steps still count, and the
// timeline says where it stops.
void PlayRecordTest::boundedWhateverTheRun() {
    const qint64 total = qint64(PlayRecord::KeptFrames) + 10;
    PlayRecord record(100, 0);
    for (qint64 k = 1; k <= total; ++k) {
        const qint64 late = k == total ? 90'000 : 20;
        record.stepSent(k * 100'000, k * 100'000 + late, OutputValue(k % 2));
        record.answered(k * 100'000 + late + 400);
    }
    record.finish((total + 1) * 100'000);
    QCOMPARE(record.frames().size(), PlayRecord::KeptFrames);
    QCOMPARE(record.steps(), total);
    // The last step, not kept, still counts.
    QCOMPARE(record.figures().worstLateness(), std::chrono::microseconds(90'000));
    QCOMPARE(record.figures().medianLateness(), std::chrono::microseconds(20));
    const QByteArray vcd = record.vcd();
    QVERIFY(vcd.contains("releve limite aux 65536 premieres trames sur 65546"));
    // Closed a step after the last kept frame went out.
    QVERIFY(vcd.contains("\n#" +
                         QByteArray::number(qint64(PlayRecord::KeptFrames + 1) * 100'000 + 20) +
                         "\n$comment"));
}

// sigrok-cli and GTKWave take the run, and give back its frames at their times (both frames of
// a step held for a dead time) and the answer wire at each answer, low again at the end.
void PlayRecordTest::readersTakeTheRun() {
    const QList<int> values{0x001, 0x3FE, 0x3FE, 0x200};
    const qint64 stepUs = 20'000;
    PlayRecord record(int(stepUs / 1000), 0x000);
    WireTimeline exact;
    for (int channel = 1; channel <= 10; ++channel)
        exact.wires << QStringLiteral("Voie_%1").arg(channel);
    exact.wires << QStringLiteral("reponse");
    exact.initial = QList<int>(11, 0);
    std::vector<std::tuple<qint64, int, int>> edges; // time, wire, level
    int before = 0x000;
    const auto frameOnTheWire = [&](qint64 sent, int value, qint64 answer) {
        for (int channel = 0; channel < 10; ++channel)
            if (((value ^ before) >> channel) & 1)
                edges.emplace_back(sent, channel, (value >> channel) & 1);
        edges.emplace_back(answer, 10, 1);
        edges.emplace_back(answer + 1000, 10, 0);
        before = value;
    };
    // Step 2 turns Voie 1 off, then the others on 5 ms later, as a dead time has it.
    constexpr qint64 HoldUs = 5000;
    for (int k = 0; k < values.size(); ++k) {
        const qint64 due = (k + 1) * stepUs;
        const qint64 sent = due + 37 * (k + 1);
        const qint64 answer = sent + 250 + 13 * k;
        if (k == 1) {
            record.stepSent(due, sent, 0x000);
            record.answered(answer);
            frameOnTheWire(sent, 0x000, answer);
            record.frameSent(due + HoldUs, sent + HoldUs, OutputValue(values[k]));
            record.answered(answer + HoldUs);
            frameOnTheWire(sent + HoldUs, values[k], answer + HoldUs);
            continue;
        }
        record.stepSent(due, sent, OutputValue(values[k]));
        record.answered(answer);
        frameOnTheWire(sent, values[k], answer);
    }
    record.fault((values.size() + 1) * stepUs, QStringLiteral("Pas de signal de réception !"));
    record.finish((values.size() + 1) * stepUs);
    std::sort(edges.begin(), edges.end());
    for (const auto& [time, wire, level] : edges)
        exact.edges.append({time, exact.wires[wire], level});
    exact.end = (values.size() + 1) * stepUs;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("releve.vcd"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray vcd = record.vcd();
    QVERIFY(vcd.contains("$comment 100000 us : Pas de signal de reception ! $end"));
    file.write(vcd);
    file.close();

    QString error;
    const WireTimeline throughFst = readThroughFst(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(throughFst.lines(), exact.lines());
    const WireTimeline bySigrok = readWithSigrok(path, 10, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(bySigrok.lines(), sampledEvery(exact, 10).lines());
}

QTEST_GUILESS_MAIN(PlayRecordTest)
#include "tst_playrecord.moc"
