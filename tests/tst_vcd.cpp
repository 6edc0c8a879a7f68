// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Value Change Dump of a timeline: its text as written, and what the readers of the field
// (sigrok-cli, and GTKWave's vcd2fst) make of it.
#include "StepsOfValues.h"
#include "VcdReaders.h"
#include "core/VcdWriter.h"
#include "core/Version.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace {

const QDateTime SomeDate(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);

QByteArray headerOf(const QByteArray& vars) {
    return "$date 2026-03-14T09:26:53Z $end\n"
           "$version Ondavel " ONDAVEL_VERSION " $end\n"
           "$timescale 1 us $end\n"
           "$scope module ondavel $end\n" +
           vars + "$upscope $end\n$enddefinitions $end\n";
}

QByteArray defaultVars() {
    QByteArray vars;
    for (int channel = 0; channel < 10; ++channel)
        vars += QByteArray("$var wire 1 ") + char('!' + channel) + " Voie_" +
                QByteArray::number(channel + 1) + " $end\n";
    return vars;
}

// What a file is meant to hold, and how it is written: a sequence planned at k × step, a run as
// it happened (frames a little after their due time, each answered), or such a run cut short.
enum class Kind { Planned, Recorded, Cut };

qint64 frameTime(Kind kind, int k, qint64 stepUs) {
    return kind == Kind::Planned || k == 0 ? k * stepUs : k * stepUs + (k * 7919) % 97;
}

qint64 answerTime(int k, qint64 stepUs) {
    return frameTime(Kind::Recorded, k, stepUs) + 200 + (k * 31) % 100;
}

void writeTimeline(const QString& path, const QList<int>& values, qint64 stepUs, Kind kind) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const int count = int(values.size());
    if (kind == Kind::Planned) {
        QCOMPARE(stepUs % 1000, 0);
        file.write(plannedVcd(stepsOfValues(values), int(stepUs / 1000), {}, SomeDate));
        return;
    }
    // Flushed as a recorder would, after every event.
    VcdWriter writer({{}, true, SomeDate}, OutputValue(values.front()));
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            writer.frame(frameTime(kind, k, stepUs), OutputValue(values[k]));
        file.write(writer.take());
        writer.answer(answerTime(k, stepUs));
        file.write(writer.take());
        if (k == 1)
            writer.fault(frameTime(kind, k, stepUs) + 5, QStringLiteral("pas 2 en retard"));
    }
    if (kind == Kind::Recorded) {
        writer.fault(count * stepUs, QStringLiteral("port perdu"));
        writer.finish(count * stepUs);
    }
    file.write(writer.take());
}

WireTimeline exactTimeline(const QList<int>& values, qint64 stepUs, Kind kind) {
    WireTimeline timeline;
    const int count = int(values.size());
    for (int channel = 1; channel <= 10; ++channel)
        timeline.wires << QStringLiteral("Voie_%1").arg(channel);
    for (int channel = 0; channel < 10; ++channel)
        timeline.initial << ((values.front() >> channel) & 1);
    std::vector<std::tuple<qint64, int, int>> edges; // time, wire, level
    for (int k = 1; k < count; ++k) {
        for (int channel = 0; channel < 10; ++channel) {
            const int level = (values[k] >> channel) & 1;
            if (level != ((values[k - 1] >> channel) & 1))
                edges.emplace_back(frameTime(kind, k, stepUs), channel, level);
        }
    }
    timeline.end = count * stepUs;
    if (kind != Kind::Planned) {
        timeline.wires << QStringLiteral("reponse");
        timeline.initial << 0;
        for (int k = 0; k < count; ++k) {
            const qint64 rise = answerTime(k, stepUs);
            edges.emplace_back(rise, 10, 1);
            // Down after its pulse, or at the next frame if that comes first.
            const qint64 fall = k + 1 < count ? std::min(rise + VcdWriter::AnswerPulseUs,
                                                         frameTime(kind, k + 1, stepUs))
                                              : rise + VcdWriter::AnswerPulseUs;
            // A closed file has it low again by its end.
            if (kind == Kind::Recorded)
                edges.emplace_back(std::min(fall, timeline.end), 10, 0);
            else if (kind == Kind::Cut && k + 1 < count)
                edges.emplace_back(fall, 10, 0);
        }
        // A cut file ends at the last time written: the last answer.
        if (kind == Kind::Cut)
            timeline.end = answerTime(count - 1, stepUs);
    }
    std::sort(edges.begin(), edges.end());
    for (const auto& [time, wire, level] : edges)
        timeline.edges.append({time, timeline.wires[wire], level});
    return timeline;
}

} // namespace

class VcdTest : public QObject {
    Q_OBJECT
private slots:
    void plannedFileAsWritten();
    void wireNames_data();
    void wireNames();
    void eachWireNamedOnce();
    void oneValuePerWireAtTimeZero();
    void answerPulses_data();
    void answerPulses();
    void faultsAfterTheClosingTime();
    void readersTakeTheFile_data();
    void readersTakeTheFile();
};

// The whole text: the header, every level at #0, then only what changes, and the closing time.
void VcdTest::plannedFileAsWritten() {
    const QByteArray text =
        plannedVcd(stepsOfValues({0x201, 0x201, 0x003, 0x3FF}), 250, {}, SomeDate);
    QCOMPARE(text, headerOf(defaultVars()) +
                       "#0\n$dumpvars\n1!\n0\"\n0#\n0$\n0%\n0&\n0'\n0(\n0)\n1*\n$end\n"
                       "#500000\n1\"\n0*\n"
                       "#750000\n1#\n1$\n1%\n1&\n1'\n1(\n1)\n1*\n"
                       "#1000000\n");
    // Plain ASCII with LF line ends, as every reader takes it.
    QVERIFY(std::all_of(text.begin(), text.end(),
                        [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }));
}

void VcdTest::wireNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("none") << QString() << QByteArray("Voie_3");
    QTest::newRow("plain") << "Pompe_2" << QByteArray("Voie_3_Pompe_2");
    QTest::newRow("accents and spaces")
        << "Électrovanne à gaz" << QByteArray("Voie_3_Electrovanne_a_gaz");
    QTest::newRow("a run of other characters")
        << "Moteur (avant) #2" << QByteArray("Voie_3_Moteur_avant_2");
    QTest::newRow("compatibility forms") << "x² ﬁn" << QByteArray("Voie_3_x2_fin");
    QTest::newRow("letters without a plain form")
        << "Straße Œil €uro" << QByteArray("Voie_3_Strasse_OEil_EURuro");
    QTest::newRow("other scripts, never dropped")
        << "Ω вент" << QByteArray("Voie_3_Ohm_U0432U0435U043DU0442");
    QTest::newRow("beyond the first plane") << "𝐀b" << QByteArray("Voie_3_Ab");
    QTest::newRow("nothing left") << " ($) " << QByteArray("Voie_3");
    QTest::newRow("underscores only") << "__" << QByteArray("Voie_3");
}

void VcdTest::wireNames() {
    QFETCH(QString, name);
    QFETCH(QByteArray, wire);
    QCOMPARE(vcdWireName(name, 3), wire);
}

// Readers take a wire's name as the channel's: two of one name would be one channel to them.
// The channel's number before its name keeps them apart, whatever the names.
void VcdTest::eachWireNamedOnce() {
    VcdWriter::ChannelNames names;
    names[0] = QStringLiteral("Lampe");
    names[1] = QStringLiteral("Lampe");
    names[2] = QStringLiteral("Voie_4");
    names[9] = QStringLiteral("réponse");
    VcdWriter writer({names, true, SomeDate}, 0);
    const QByteArray text = writer.take();
    QVERIFY(text.contains("$var wire 1 ! Voie_1_Lampe $end\n$var wire 1 \" Voie_2_Lampe $end\n"
                          "$var wire 1 # Voie_3_Voie_4 $end\n$var wire 1 $ Voie_4 $end\n"));
    QVERIFY(text.contains("$var wire 1 * Voie_10_reponse $end\n$var wire 1 + reponse $end\n"));
}

// A run's first frame on the wire may differ from the value it was begun with (under a dead
// time, the step's value without its newcomer): at time 0 it is the levels, not a change.
void VcdTest::oneValuePerWireAtTimeZero() {
    VcdWriter writer({{}, true, SomeDate}, 0x003);
    writer.frame(0, 0x001);
    writer.frame(5000, 0x201);
    QCOMPARE(writer.take(), headerOf(defaultVars() + "$var wire 1 + reponse $end\n") +
                                "#0\n$dumpvars\n1!\n0\"\n0#\n0$\n0%\n0&\n0'\n0(\n0)\n0*\n0+\n$end\n"
                                "#5000\n1*\n");
}

void VcdTest::answerPulses_data() {
    // Events: "f<time>=<hex value>" a frame, "a<time>" an answer, "e<time>" the end.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("body"); // after $dumpvars, lines joined by spaces
    QTest::newRow("a whole pulse") << "a300 f5000=1 e6000"
                                   << "#300 1+ #1300 0+ #5000 1! #6000";
    QTest::newRow("cut short by the next frame") << "a300 f800=1 e6000"
                                                 << "#300 1+ #800 0+ 1! #6000";
    QTest::newRow("a frame at its very rise") << "a300 f300=1 e6000"
                                              << "#300 1+ 1! #301 0+ #6000";
    QTest::newRow("a frame that changes nothing ends it") << "a300 f800=0 e6000"
                                                          << "#300 1+ #800 0+ #6000";
    QTest::newRow("two answers 2 us apart") << "a300 a302 e6000"
                                            << "#300 1+ #301 0+ #302 1+ #1302 0+ #6000";
    QTest::newRow("two answers 1 us apart, one pulse") << "a300 a301 e6000"
                                                       << "#300 1+ #1301 0+ #6000";
    QTest::newRow("the end during a pulse, low at the end") << "a300 e800"
                                                            << "#300 1+ #800 0+";
    QTest::newRow("the end at the last change, 1 us later") << "f300=1 e300"
                                                            << "#300 1! #301";
    QTest::newRow("a time gone backwards, written at the last one") << "f500=1 f400=3 e600"
                                                                    << "#500 1! 1\" #600";
    QTest::newRow("nothing after the end") << "f500=1 e600 f700=3 a800 e900"
                                           << "#500 1! #600";
}

void VcdTest::answerPulses() {
    QFETCH(QString, events);
    QFETCH(QString, body);
    VcdWriter writer({{}, true, SomeDate}, 0);
    writer.take(); // the header
    QByteArray text;
    for (const QString& event : events.split(u' ')) {
        const QStringList parts = event.mid(1).split(u'=');
        const qint64 us = parts[0].toLongLong();
        if (event.startsWith(u'f'))
            writer.frame(us, OutputValue(parts[1].toInt(nullptr, 16)));
        else if (event.startsWith(u'a'))
            writer.answer(us);
        else
            writer.finish(us);
        text += writer.take();
    }
    QCOMPARE(QString::fromLatin1(text).split(u'\n', Qt::SkipEmptyParts).join(u' '), body);
}

// A comment among the changes makes some readers drop what follows it; after the closing time
// it costs nothing. Each says its time, on a line of its own, in ASCII.
void VcdTest::faultsAfterTheClosingTime() {
    VcdWriter writer({{}, true, SomeDate}, 0);
    writer.take();
    writer.frame(1000, 1);
    writer.fault(1500, QStringLiteral("aucune réponse $end\nau pas 2"));
    writer.frame(2000, 3);
    QCOMPARE(writer.take(), QByteArray("#1000\n1!\n#2000\n1\"\n"));
    writer.fault(2500, QStringLiteral("port perdu"));
    writer.finish(3000);
    writer.fault(3100, QStringLiteral("après la fin ✓"));
    QCOMPARE(writer.take(), QByteArray("#3000\n"
                                       "$comment 1500 us : aucune reponse end au pas 2 $end\n"
                                       "$comment 2500 us : port perdu $end\n"
                                       "$comment 3100 us : apres la fin ? $end\n"));
}

void VcdTest::readersTakeTheFile_data() {
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<qint64>("stepUs");
    QTest::addColumn<int>("kind");
    // sigrok-cli makes one sample per microsecond unless told to take one every N.
    QTest::addColumn<qint64>("downsample");
    QList<int> many;
    for (int k = 0; k < 1024; ++k)
        many << (k * 0x2B5 + (k >> 3)) % 0x400;
    const struct {
        const char* name;
        QList<int> values;
        qint64 stepUs;
        qint64 downsample;
    } sequences[] = {
        {"one step", {0x2A5}, 500'000, 10},
        {"1024 steps", many, 1'000, 10},
        {"every channel at once", {0x000, 0x3FF, 0x000, 0x3FF}, 20'000, 10},
        {"no channel changing", {0x155, 0x155, 0x155, 0x155, 0x155}, 20'000, 10},
        // 3.6e9 samples at 1 µs: one a second, and a step that ends between two of them.
        {"steps longer than an hour", {0x001, 0x3FE, 0x200}, 3'600'500'000, 1'000'000},
    };
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"planned", Kind::Planned}, {"recorded", Kind::Recorded}, {"cut", Kind::Cut}};
    for (const auto& sequence : sequences) {
        for (const auto& kind : kinds) {
            QTest::addRow("%s, %s", sequence.name, kind.name)
                << sequence.values << sequence.stepUs << int(kind.kind) << sequence.downsample;
        }
    }
}

// sigrok-cli and GTKWave take the file, and give back the edges it was written from.
void VcdTest::readersTakeTheFile() {
    QFETCH(QList<int>, values);
    QFETCH(qint64, stepUs);
    QFETCH(int, kind);
    QFETCH(qint64, downsample);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.vcd"));
    writeTimeline(path, values, stepUs, Kind(kind));
    if (QTest::currentTestFailed())
        return;
    const WireTimeline exact = exactTimeline(values, stepUs, Kind(kind));

    QString error;
    const WireTimeline bySigrok = readWithSigrok(path, downsample, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(bySigrok.lines(), sampledEvery(exact, downsample).lines());

    const WireTimeline throughFst = readThroughFst(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(throughFst.lines(), exact.lines());
}

QTEST_GUILESS_MAIN(VcdTest)
#include "tst_vcd.moc"
