// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What ondavel-cli shows: the lanes on a terminal and in SVG, the verdict on a file, the
// schedule of a play and its progress line.
#include "StepsOfValues.h"
#include "TestFiles.h"
#include "cli/FileVerdictText.h"
#include "cli/LaneText.h"
#include "cli/ScheduleText.h"
#include "core/LaneSvg.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <climits>

using namespace std::chrono;

namespace {

// Level changes of each channel, Voie 10 first.
QList<int> edgesOf(const std::vector<StepTable::Step>& steps) {
    // Index 0 is Voie 10 and the last index is Voie 1, the same order as the lanes read back from
    // the SVG.
    QList<int> edges(StepTable::ChannelCount, 0);
    // Each step is compared with the one before, so counting starts at the second and a single
    // step gives zeros throughout.
    for (std::size_t i = 1; i < steps.size(); ++i)
        for (int channel = 0; channel < StepTable::ChannelCount; ++channel)
            edges[channel] += steps[i][std::size_t(channel)] != steps[i - 1][std::size_t(channel)];
    return edges;
}

// What the tests need from a drawing, picked out by element and class. The labels and their
// positions are added in pairs, so steps[i] stands at stepXs[i] and times[i] at timeXs[i].
struct SvgReading {
    QStringList laneIds;
    QList<int> verticals; // per lane: the V commands of its path
    QStringList steps;    // the axis's step numbers
    QStringList times;
    QList<int> stepXs; // the centres of the labels above
    QList<int> timeXs;
    QString title;
};

// Walks through the start tags once, in document order, so the lanes and labels are listed as they
// are written in the file.
SvgReading readSvg(const QByteArray& svg) {
    SvgReading reading;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto cls = xml.attributes().value(QStringLiteral("class"));
        if (xml.name() == u"path" && cls == u"lane") {
            reading.laneIds << xml.attributes().value(QStringLiteral("id")).toString();
            // Each V in the path data draws one vertical line, which is one change of level. The
            // count can then be compared with edgesOf().
            reading.verticals << int(xml.attributes().value(QStringLiteral("d")).count(u'V'));
        } else if (xml.name() == u"text" && cls == u"step") {
            // The position is read before the text, because readElementText() moves the reader on
            // to the end tag, where the attributes are no longer available.
            reading.stepXs << xml.attributes().value(QStringLiteral("x")).toInt();
            reading.steps << xml.readElementText();
        } else if (xml.name() == u"text" && cls == u"time") {
            reading.timeXs << xml.attributes().value(QStringLiteral("x")).toInt();
            reading.times << xml.readElementText();
        } else if (xml.name() == u"title") {
            reading.title = xml.readElementText();
        }
    }
    // An XML error takes the place of the lane ids, so a test that checks the ids or their number
    // fails on a broken drawing.
    if (xml.hasError())
        reading.laneIds = QStringList{QStringLiteral("XML error: ") + xml.errorString()};
    return reading;
}

} // namespace

class CliViewsTest : public QObject {
    Q_OBJECT
private slots:
    void lanesOnATerminal();
    void lanesWrapToTheWidth_data();
    void lanesWrapToTheWidth();
    void svgLanesReadBack_data();
    void svgLanesReadBack();
    void svgLabelsApart_data();
    void svgLabelsApart();
    void svgTitleIsTheFileName_data();
    void svgTitleIsTheFileName();
    void refusal_data();
    void refusal();
    void acceptance_data();
    void acceptance();
    void scheduleKeepsToTheStart();
    void progressLine_data();
    void progressLine();
    void totalsLine_data();
    void totalsLine();
};

void CliViewsTest::lanesOnATerminal() {
    const QString high = QStringLiteral("\u2580");
    const QString low = QStringLiteral("\u2581");
    // 0x201 sets the highest and the lowest of the ten bits, so in the first step Voie 10 and Voie
    // 1 alone are high. The second step is low everywhere and the third is high everywhere.
    const QStringList lines = laneText(stepsOfValues({0x201, 0x000, 0x3FF}), 80);
    QStringList expected{QStringLiteral("Pas     1")};
    // Every line begins with a label of eight characters, so the channels below 10 have one space
    // more after their number.
    expected << "Voie 10 " + high + low + high;
    for (int voie = 9; voie >= 2; --voie)
        expected << QStringLiteral("Voie %1  ").arg(voie) + low + low + high;
    expected << "Voie 1  " + high + low + high;
    QCOMPARE(lines, expected);
}

void CliViewsTest::lanesWrapToTheWidth_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("rulers");

    // Each number starts over its own step's column; one that would pass the width is left out.
    QTest::newRow("one block") << 30 << 80
                               << QStringList{"Pas     1        10        20        30"};
    // Eight of the 18 columns are taken by the label, which leaves ten steps to a block: 25 steps
    // make blocks of 10, 10 and 5. Step 10 sits in the last column, where its two digits do not
    // fit, so it has no number.
    QTest::newRow("three blocks of ten")
        << 25 << 18 << QStringList{"Pas     1", "Pas     11", "Pas     21"};
    // Twelve steps to a block. Step 10 starts in the 18th of 20 columns and fits. The second block
    // begins at step 13, and step 20 comes seven columns further on.
    QTest::newRow("blocks of twelve")
        << 25 << 20 << QStringList{"Pas     1        10", "Pas     13     20", "Pas     25"};
    // A width with no room even for the label still gives one step to a block, so every line is
    // nine characters long.
    QTest::newRow("narrower than the labels: one step a line")
        << 2 << 5 << QStringList{"Pas     1", "Pas     2"};
}

void CliViewsTest::lanesWrapToTheWidth() {
    QFETCH(int, steps);
    QFETCH(int, width);
    QFETCH(QStringList, rulers);
    QList<int> values;
    for (int i = 0; i < steps; ++i)
        values << (i * 0x155) % 0x400;
    const QStringList lines = laneText(stepsOfValues(values), width);

    QStringList foundRulers;
    int columns = 0;
    for (const QString& line : lines) {
        if (line.startsWith(u"Pas"))
            foundRulers << line;
        // Beyond its label, this lane has one character for each step of the block. Added up over
        // the blocks, they must give the number of steps, with none lost or repeated.
        if (line.startsWith(u"Voie 10 "))
            columns += int(line.size()) - 8;
        // Nine is the least a line can be: the label and one step.
        QVERIFY2(line.size() <= std::max(width, 9), qPrintable(line));
    }
    QCOMPARE(foundRulers, rulers);
    QCOMPARE(columns, steps);
    // Each block: its ruler, ten lanes, and a blank line before the next.
    QCOMPARE(lines.size(), rulers.size() * 11 + rulers.size() - 1);
}

void CliViewsTest::svgLanesReadBack_data() {
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("stepMs"); // 0: none given
    QTest::addColumn<QStringList>("times");

    // Times are wider than step numbers: every other step here.
    QTest::newRow("five steps, times in seconds")
        << QList<int>{0x3FF, 0x000, 0x001, 0x001, 0x200} << 500 << QStringList{"0", "1", "2"};
    // The 0 is turned into an empty optional by the test, and the drawing then has no time labels.
    QTest::newRow("no step duration, no times")
        << QList<int>{0x155, 0x2AA, 0x155} << 0 << QStringList{};
    // A lane that never changes is drawn without any vertical line, and the only time is that of
    // the start.
    QTest::newRow("one step, no edge") << QList<int>{0x3FF} << 1000 << QStringList{"0"};
}

void CliViewsTest::svgLanesReadBack() {
    QFETCH(QList<int>, values);
    QFETCH(int, stepMs);
    QFETCH(QStringList, times);
    const auto steps = stepsOfValues(values);
    const SvgReading reading =
        readSvg(laneSvg(steps, stepMs > 0 ? std::optional(stepMs) : std::nullopt, "seq.txt"));

    QStringList ids;
    for (int voie = 10; voie >= 1; --voie)
        ids << QStringLiteral("voie-%1").arg(voie);
    QCOMPARE(reading.laneIds, ids);
    // For 3FF, 000, 001, 001, 200 the highest bit goes 1, 0, 0, 0, 1, which makes two changes, and
    // the lowest goes 1, 0, 1, 1, 0, which makes three. The other eight lanes change once.
    QCOMPARE(reading.verticals, edgesOf(steps));
    QStringList numbers;
    for (int step = 1; step <= int(values.size()); ++step)
        numbers << QString::number(step);
    // These rows are short enough for every step to have its number on the axis.
    QCOMPARE(reading.steps, numbers);
    QCOMPARE(reading.times, times);
}

void CliViewsTest::svgLabelsApart_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("stepMs");
    // This row and the next lie on either side of the point where step numbers go from three
    // digits to four and need more room.
    QTest::newRow("999 steps") << 999 << 1000;
    QTest::newRow("1000 steps") << 1000 << 1000;
    QTest::newRow("1024 steps, long times") << 1024 << 123'456;
    QTest::newRow("40 steps") << 40 << 250;
}

// No two labels of an axis overlap: each centred label is as wide as its characters (a digit of
// 12 px sans-serif is under 7.7 px), with a little space between.
void CliViewsTest::svgLabelsApart() {
    QFETCH(int, steps);
    QFETCH(int, stepMs);
    QList<int> values;
    for (int i = 0; i < steps; ++i)
        values << i % 0x400;
    const SvgReading reading = readSvg(laneSvg(stepsOfValues(values), stepMs, "seq.txt"));
    // With fewer than two labels there is no pair to compare, and the check below would pass
    // without having tested anything.
    QVERIFY(reading.steps.size() > 1);
    QVERIFY(reading.times.size() > 1);
    // Gives the first pair that stands too close, which then appears in the failure message, or an
    // empty string if there is none.
    const auto apart = [](const QStringList& labels, const QList<int>& xs) {
        for (qsizetype i = 1; i < labels.size(); ++i) {
            // The labels are centred on their positions, so two neighbours need half of each width
            // between them, plus 3 px. For "100" and "110" that is 7.7 * 6 / 2 + 3, or 26.1 px.
            const double room = 7.7 * double(labels[i - 1].size() + labels[i].size()) / 2 + 3;
            if (xs[i] - xs[i - 1] < room)
                return labels[i - 1] + QStringLiteral(" against ") + labels[i];
        }
        return QString();
    };
    QCOMPARE(apart(reading.steps, reading.stepXs), QString());
    QCOMPARE(apart(reading.times, reading.timeXs), QString());
}

void CliViewsTest::svgTitleIsTheFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain, accented") << "/tmp/séquence 1.txt"
                                     << "/tmp/séquence 1.txt";
    QTest::newRow("markup characters") << "a<b>&\"c'.txt"
                                       << "a<b>&\"c'.txt";
    // XML 1.0 allows neither of these characters, even escaped. Each is replaced by U+FFFD, as
    // otherwise the whole drawing could not be read.
    QTest::newRow("a control character and a lone surrogate, as a file name may hold")
        << QStringLiteral("a\x01"
                          "b") +
               QChar(0xDC80) + QStringLiteral(".txt")
        << QStringLiteral("a\uFFFDb\uFFFD.txt");
}

void CliViewsTest::svgTitleIsTheFileName() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    const SvgReading reading = readSvg(laneSvg(stepsOfValues({0x001}), std::nullopt, name));
    QCOMPARE(reading.laneIds.size(), 10); // whole, no XML error
    QCOMPARE(reading.title, title);
}

void CliViewsTest::refusal_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QByteArray good = "0000000000\r\n";
    QTest::newRow("empty") << QByteArray() << "fichier vide (Erreur 27)";
    // 12 bytes for the whole line and 10 for the cut one make 22.
    QTest::newRow("last line cut")
        << (good + "0000000000")
        << "22 octets, pas un multiple de 12 (une ligne de dix chiffres, retour chariot et saut "
           "de ligne par pas) (Erreur 27)";
    // 1025 records of 12 bytes make 12300, a whole number of records, so it is the upper limit
    // that refuses the file.
    QTest::newRow("more than 1024 steps")
        << good.repeated(1025) << "12300 octets, plus que 12288 (1024 pas) (Erreur 27)";
    QTest::newRow("a 2 in line 3") << (good + good + "0000200000\r\n")
                                   << "ligne 3, colonne 5 : « 2 » n'est ni 0 ni 1 (Erreur 28)";
    // A byte that would not show in quotes is given in hexadecimal.
    QTest::newRow("a space") << QByteArray("000 000000\r\n")
                             << "ligne 1, colonne 4 : l'octet 0x20 n'est ni 0 ni 1 (Erreur 28)";
    // Columns count bytes, not characters: the ninth byte is the first of the two that encode the
    // accented letter.
    QTest::newRow("a letter beyond ASCII")
        << QByteArray("00000000\xc3\xa9\r\n")
        << "ligne 1, colonne 9 : l'octet 0xC3 n'est ni 0 ni 1 (Erreur 28)";
    QTest::newRow("the first bad line decides")
        << ("0x00000000\r\n" + good + "0000000002\r\n")
        << "ligne 1, colonne 2 : « x » n'est ni 0 ni 1 (Erreur 28)";
    // Eleven digits and a line feed make 12 bytes, so the size is right and the digits are too.
    // The fault is found at column 11, where the carriage return belongs.
    QTest::newRow("line feeds only")
        << QByteArray("00000000000\n")
        << "ligne 1, colonne 11 : « 0 » au lieu du retour chariot (Erreur 29)";
    // Two lines of 11 bytes make 22, not a multiple of 12, hence the number for a wrong size. The
    // text names the cause instead of the size.
    QTest::newRow("lines ended by a line feed alone")
        << QByteArray("0000000001\n0000000010\n")
        << "les lignes finissent par LF sans CR (Erreur 27)";
    // Twelve lines of 11 bytes make 132, which is also 11 records of 12. The size check passes,
    // and the number is the one for a missing carriage return.
    QTest::newRow("a line feed alone, twelve lines: the window's number")
        << QByteArray("0000000001\n").repeated(12)
        << "les lignes finissent par LF sans CR (Erreur 29)";
    // The mark adds 3 bytes to a record of 12, so the number is that of a wrong size.
    QTest::newRow("a byte-order mark")
        << ("\xEF\xBB\xBF" + good) << "marque d'ordre des octets (BOM) en tête (Erreur 27)";
    // Three bytes of mark, seven digits and the line ending make exactly one record. The size is
    // right, and the number becomes the one for a byte that is no digit.
    QTest::newRow("a byte-order mark, a whole record long")
        << (QByteArray("\xEF\xBB\xBF") + "0000000\r\n" + good)
        << "marque d'ordre des octets (BOM) en tête (Erreur 28)";
    // 12, 11 and 12 bytes make 35. Only some of the lines lack their carriage return, so the size
    // is still reported, followed by the first line to look at.
    QTest::newRow("lines that mix CRLF and LF: the size's number, with the hint")
        << (good + "0000000001\n" + good)
        << "35 octets, pas un multiple de 12 (une ligne de dix "
           "chiffres, retour chariot et saut de ligne par pas) "
           "; la ligne 2 finit par LF sans CR (Erreur 27)";
    // The extra digit brings the size to 36, three whole records. The second record then has its
    // line feed at column 11.
    QTest::newRow("mixed, a whole number of records: the content's number, with the hint")
        << (good + "0000000001\n1" + good)
        << "ligne 2, colonne 11 : l'octet 0x0A au lieu du retour chariot ; la ligne 2 finit par "
           "LF sans CR (Erreur 29)";
    QTest::newRow("two carriage returns")
        << (good + "0000000000\r\r")
        << "ligne 2, colonne 12 : l'octet 0x0D au lieu du saut de ligne (Erreur 30)";
}

void CliViewsTest::refusal() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seq.txt"));
    writeFile(path, bytes);
    // The bytes go through a real file, so reading and checking are tested together with the
    // wording.
    QCOMPARE(refusalText(readSequence(path)), text);
}

void CliViewsTest::acceptance_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole seconds") << 10 << 1000 << "10 pas, 10 s à 1000 ms le pas";
    // 3 steps of 150 ms make 450 ms, written with a decimal comma and without the closing zero.
    QTest::newRow("a fraction") << 3 << 150 << "3 pas, 0,45 s à 150 ms le pas";
    // 1024 seconds are 17 minutes and 4 seconds. Below a larger unit, the smaller one is written
    // with two digits.
    QTest::newRow("minutes") << 1024 << 1000 << "1024 pas, 17 min 04 s à 1000 ms le pas";
    QTest::newRow("hours and a fraction")
        << 1000 << 3723 << "1000 pas, 1 h 02 min 03 s à 3723 ms le pas";
    // 7 times 531929 ms is 3723503 ms: one hour, two minutes, 3 seconds and 503 ms.
    QTest::newRow("hours, minutes and milliseconds")
        << 7 << 531929 << "7 pas, 1 h 02 min 03,503 s à 531929 ms le pas";
}

void CliViewsTest::acceptance() {
    QFETCH(int, steps);
    QFETCH(int, stepMs);
    QFETCH(QString, text);
    QCOMPARE(acceptanceText(steps, stepMs), text);
}

void CliViewsTest::scheduleKeepsToTheStart() {
    // Steps 2 to 4, two passes, 7 ms a step: three frames to a pass and six in all. Frames count
    // from 0, while steps and passes count from 1, so frame 3 is step 2 of pass 2.
    const StepSchedule schedule(2, 4, 2, milliseconds(7));
    QCOMPARE(schedule.frameCount(), 6);
    QList<int> steps, passes;
    for (qint64 frame = 0; frame < schedule.frameCount(); ++frame) {
        steps << schedule.stepOf(frame);
        passes << schedule.passOf(frame);
    }
    QCOMPARE(steps, (QList<int>{2, 3, 4, 2, 3, 4}));
    QCOMPARE(passes, (QList<int>{1, 1, 1, 2, 2, 2}));
    // Counted from the start, never from the frame before: a day of 7 ms steps ends on time.
    QCOMPARE(schedule.dueOf(12'342'857), nanoseconds(milliseconds(86'399'999)));
    // Zero passes means an endless play, which has no number of frames, and -1 says so.
    QCOMPARE(StepSchedule(1, 3, 0, milliseconds(5)).frameCount(), -1);
}

void CliViewsTest::progressLine_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    // The test gives every step 10 seconds, so 12 frames last two minutes. A width of 0 sets no
    // limit on the line.
    QTest::newRow("first step") << 1 << 4 << 3 << 0 << 0 << 0
                                << "pas 1/4, passage 1/3, écoulé 00:00, reste 02:00";
    // The time left is rounded up, the elapsed time down: together they make the whole play.
    QTest::newRow("second pass") << 1 << 4 << 3 << 5 << 50'400 << 0
                                 << "pas 2/4, passage 2/3, écoulé 00:50, reste 01:10";
    // 2000 frames last 20000 s. With 3725 s gone, 16275 s are left, which is 4:31:15. Hours appear
    // only once there are any.
    QTest::newRow("over an hour") << 1 << 4 << 500 << 1000 << 3'725'000 << 0
                                  << "pas 1/4, passage 251/500, écoulé 1:02:05, reste 4:31:15";
    // An endless play has no end to count down to, so the time left is not shown.
    QTest::newRow("endless") << 1 << 4 << 0 << 9 << 90'000 << 0
                             << "pas 2/4, passage 3 (en boucle), écoulé 01:30";
    // About 2.2e13 seconds, which would not fit in 64 bits if counted in nanoseconds. The hours
    // are not limited to two digits either.
    QTest::newRow("the most passes of the most steps")
        << 1 << 1024 << INT_MAX << 0 << 0 << 0
        << "pas 1/1024, passage 1/2147483647, écoulé 00:00, reste 6108397929:14:40";
    // Frame 5 of a range of four steps is the second step of the second pass, step 6 of the file.
    // The 8 frames last 80 s, and 52 s have gone.
    QTest::newRow("a range: the file's step numbers")
        << 5 << 8 << 2 << 5 << 52'000 << 0
        << "pas 6 (5 à 8), passage 2/2, écoulé 00:52, reste 00:28";
    // The whole line has 47 characters. Without the elapsed time it has 33 and fits in the 39 that
    // may be used.
    QTest::newRow("a narrow terminal: the elapsed time goes")
        << 1 << 4 << 3 << 5 << 50'400 << 40 << "pas 2/4, passage 2/3, reste 01:10";
    QTest::newRow("narrower still: cut after a whole part, the last column left free")
        << 1 << 4 << 3 << 5 << 50'400 << 20 << "pas 2/4";
    // The two parts make 20 characters, which just leaves the last of the 21 columns free. In the
    // row above, at width 20, the second part had to go.
    QTest::newRow("a part that just fits")
        << 1 << 4 << 3 << 5 << 50'400 << 21 << "pas 2/4, passage 2/3";
}

void CliViewsTest::totalsLine_data() {
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    QTest::newRow("one frame") << 1 << 1 << 10'002 << 0 << "terminé en 10,002 s, 1 trame";
    // The passes are named only when there is more than one.
    QTest::newRow("one pass") << 1 << 4 << 40'000 << 0 << "terminé en 40 s, 4 trames";
    QTest::newRow("passes") << 3 << 12 << 120'001 << 0
                            << "terminé en 2 min 00,001 s, 12 trames, 3 passages";
    // The time and the frames take 36 characters, and the passes would make it 48, too many for 40
    // columns.
    QTest::newRow("narrow: cut after a whole part")
        << 3 << 12 << 120'001 << 40 << "terminé en 2 min 00,001 s, 12 trames";
    QTest::newRow("narrower") << 3 << 12 << 120'001 << 30 << "terminé en 2 min 00,001 s";
}

void CliViewsTest::totalsLine() {
    QFETCH(int, passes);
    QFETCH(int, frames);
    QFETCH(int, elapsedMs);
    QFETCH(int, width);
    QFETCH(QString, text);
    const StepSchedule schedule(1, 4, passes, seconds(10));
    // The number of frames and the time are given apart from the schedule, so the line tells what
    // was played: the first row has one frame of a pass of four.
    QCOMPARE(totalsText(schedule, frames, milliseconds(elapsedMs), width), text);
}

void CliViewsTest::progressLine() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, passes);
    QFETCH(int, frame);
    QFETCH(int, elapsedMs);
    QFETCH(int, width);
    QFETCH(QString, text);
    // The step duration is fixed at 10 seconds, and all the times expected in the rows rest on it.
    const StepSchedule schedule(first, last, passes, seconds(10));
    QCOMPARE(progressText(schedule, frame, milliseconds(elapsedMs), width), text);
}

QTEST_GUILESS_MAIN(CliViewsTest)
#include "tst_cli_views.moc"
