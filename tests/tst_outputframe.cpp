// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/OutputFrame.h"

#include <QTest>

// Checks how ten channel captions become one number, then the two-byte frame and the three hex
// digits. Each data row pairs captions with the expected frame and text, and the test derives both
// from a single computed value. The metatype declaration lets QTest carry the captions through its
// data table.
Q_DECLARE_METATYPE(ChannelStates)

class OutputFrameTest : public QObject {
    Q_OBJECT
private slots:
    void frameOfCaptions_data();
    void frameOfCaptions();
};

namespace {

ChannelStates allAt(const QString& caption) {
    ChannelStates captions;
    captions.fill(caption);
    return captions;
}

// Voies count from 1 and the array from 0, so Voie 10 sets index 9, giving 0x200.
ChannelStates onlyVoie(int voie, const QString& caption = QStringLiteral("1")) {
    ChannelStates captions = allAt(QStringLiteral("0"));
    captions.at(std::size_t(voie - 1)) = caption;
    return captions;
}

} // namespace

void OutputFrameTest::frameOfCaptions_data() {
    QTest::addColumn<ChannelStates>("captions");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("hex");

    // The explicit length keeps the zero bytes, where a plain C string would end.
    QTest::newRow("all 0") << allAt("0") << QByteArray("\x00\x00", 2) << "000";
    QTest::newRow("all 1") << allAt("1") << QByteArray("\x03\xFF", 2) << "3FF";
    QTest::newRow("Voie 10") << onlyVoie(10) << QByteArray("\x02\x00", 2) << "200";
    QTest::newRow("Voie 9") << onlyVoie(9) << QByteArray("\x01\x00", 2) << "100";
    QTest::newRow("Voie 8") << onlyVoie(8) << QByteArray("\x00\x80", 2) << "080";
    QTest::newRow("Voie 1") << onlyVoie(1) << QByteArray("\x00\x01", 2) << "001";
    // An empty text differs from "0", so it counts as on: Voie 5 sets bit 4, 0x10.
    QTest::newRow("empty caption is on") << onlyVoie(5, "") << QByteArray("\x00\x10", 2) << "010";
    QTest::newRow("odd caption is on") << onlyVoie(3, " 0") << QByteArray("\x00\x04", 2) << "004";
}

void OutputFrameTest::frameOfCaptions() {
    QFETCH(ChannelStates, captions);
    QFETCH(QByteArray, frame);
    QFETCH(QString, hex);

    const auto value = outputValueOfStates(captions);
    const auto bytes = outputFrameOf(value);
    QCOMPARE(QByteArray(bytes.data(), int(bytes.size())), frame);
    QCOMPARE(outputValueText(value), hex);
}

QTEST_APPLESS_MAIN(OutputFrameTest)
#include "tst_outputframe.moc"
