// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record of the window's continuous play: its figures, its bounds, and its timeline as the
// readers of the field take it.
#include "VcdReaders.h"
#include "core/PlayRecord.h"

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
// (-1: no answer).
void PlayRecordTest::figures_data() {
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QList<int>>("latenessUs");
    QTest::addColumn<QList<int>>("answerUs");
    QTest::addColumn<QString>("text");
    QTest::newRow("one step") << 100 << QList<int>{20} << QList<int>{1500}
                              << "1 pas, retard médian 0,02 ms, pire 0,02 ms, réponse la plus "
                                 "lente 1,5 ms, dérive 0 ms";
    QTest::newRow("steady lateness: no drift")
        << 100 << QList<int>{60, 40, 40, 60} << QList<int>{300, 2100, 400, 350}
        << "4 pas, retard médian 0,05 ms, pire 0,06 ms, réponse la plus lente 2,1 ms, dérive "
           "0 ms";
    // 1 µs more at every 100 ms over 300 ms from the first step to the last.
    QTest::newRow("lateness that grows")
        << 100 << QList<int>{0, 100, 200, 300} << QList<int>{500, 500, 500, 500}
        << "4 pas, retard médian 0,15 ms, pire 0,3 ms, réponse la plus lente 0,5 ms, dérive "
           "0,3 ms";
    QTest::newRow("a step late by more than a step")
        << 100 << QList<int>{10, 123456, 10} << QList<int>{-1, -1, -1}
        << "3 pas, retard médian 0,01 ms, pire 123,46 ms, aucune réponse, dérive 0 ms";
}

void PlayRecordTest::figures() {
    QFETCH(int, stepMs);
    QFETCH(QList<int>, latenessUs);
    QFETCH(QList<int>, answerUs);
    QFETCH(QString, text);
    PlayRecord record(stepMs, 0);
    for (int k = 0; k < latenessUs.size(); ++k) {
        const qint64 due = (k + 1) * qint64(stepMs) * 1000;
        record.stepSent(due, due + latenessUs[k], OutputValue(k));
        if (answerUs[k] >= 0)
            record.answered(due + latenessUs[k] + answerUs[k]);
    }
    record.finish(qint64(latenessUs.size() + 1) * stepMs * 1000);
    QVERIFY(record.isFinished());
    QCOMPARE(record.figuresText(), text);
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
    QCOMPARE(record.worstLatenessUs(), 90'000); // the last step, not kept, still counts
    QCOMPARE(record.medianLatenessUs(), 20);
    const QByteArray vcd = record.vcd();
    QVERIFY(vcd.contains("releve limite aux 65536 premiers pas sur 65546"));
    // Closed a step after the last kept frame went out.
    QVERIFY(vcd.contains("\n#" +
                         QByteArray::number(qint64(PlayRecord::KeptFrames + 1) * 100'000 + 20) +
                         "\n$comment"));
}

// sigrok-cli and GTKWave take the run, and give back its frames at their times and the answer
// wire at each answer.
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
    for (int k = 0; k < values.size(); ++k) {
        const qint64 due = (k + 1) * stepUs;
        const qint64 sent = due + 37 * (k + 1);
        const qint64 answer = sent + 250 + 13 * k;
        record.stepSent(due, sent, OutputValue(values[k]));
        record.answered(answer);
        for (int channel = 0; channel < 10; ++channel)
            if (((values[k] ^ before) >> channel) & 1)
                edges.emplace_back(sent, channel, (values[k] >> channel) & 1);
        edges.emplace_back(answer, 10, 1);
        edges.emplace_back(answer + 1000, 10, 0);
        before = values[k];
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
