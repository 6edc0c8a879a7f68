// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board on its own: what it makes of the bytes it receives, and when things happen on the
// line at given settings.
#include "Frames.h"
#include "core/BoardAnswers.h"

#include <QTest>

// The two `_data` slots fill tables whose rows QTest hands one by one to the test of the same
// name. A new BoardAnswers is made for each row, so leftover bytes or a changed answer never reach
// the next one.
class BoardAnswersTest : public QObject {
    Q_OBJECT
private slots:
    void framesFoundInTheBytes_data();
    void framesFoundInTheBytes();
    void answerIsWhatTheBoardIsSetToSay();
    void timesOnTheLine_data();
    void timesOnTheLine();
};

// Each chunk is one call to `receive`, so a row controls where the reads are cut. `outputs` is the
// value on the board after the last chunk.
void BoardAnswersTest::framesFoundInTheBytes_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    // What the board made of them, each as "frame HHLL" or "skip HH".
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<int>("outputs");

    QTest::newRow("one frame") << QList<QByteArray>{frameOf(0x201)} << QStringList{"frame 0201"}
                               << 0x201;
    // Both frames are reported, but the outputs keep only the later one: 3FF, then 000, leaves 0.
    QTest::newRow("two frames in one read") << QList<QByteArray>{frameOf(0x3FF) + frameOf(0x000)}
                                            << QStringList{"frame 03FF", "frame 0000"} << 0x000;
    // The first read brings only 01 and the second 55, so the board has to keep the first byte
    // between calls to make 0155.
    QTest::newRow("a frame split between two reads")
        << QList<QByteArray>{frameOf(0x155).left(1), frameOf(0x155).mid(1)}
        << QStringList{"frame 0155"} << 0x155;
    // 02 can be the high byte of a ten-bit value, so it is held and not reported, and the outputs
    // do not move.
    QTest::newRow("half a frame: nothing yet")
        << QList<QByteArray>{QByteArray(1, '\x02')} << QStringList{} << 0;
    // A ten-bit value has a high byte of 00 to 03, so 55 cannot begin a frame and is dropped
    // alone; the byte after it gets its own chance.
    QTest::newRow("a byte that cannot begin a frame is skipped")
        << QList<QByteArray>{QByteArray("\x55") + frameOf(0x0AA)}
        << QStringList{"skip 55", "frame 00AA"} << 0x0AA;
    // 01 FF is a frame, 04 is too large for a high byte and is skipped, and 02 10 is then read as
    // the next frame.
    QTest::newRow("out of step: the board falls in step again")
        << QList<QByteArray>{QByteArray("\x01\xFF\x04\x02\x10", 5)}
        << QStringList{"frame 01FF", "skip 04", "frame 0210"} << 0x210;
}

void BoardAnswersTest::framesFoundInTheBytes() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, readings);
    QFETCH(int, outputs);
    BoardAnswers board;
    QStringList made;
    for (const QByteArray& chunk : chunks) {
        for (const BoardAnswers::Reading& reading : board.receive(chunk)) {
            made << QStringLiteral("%1 %2").arg(
                reading.isFrame ? "frame" : "skip",
                QString::fromLatin1(reading.bytes.toHex().toUpper()));
            // The high byte comes first: 01 FF gives 256 + 255 = 511. The `uchar` casts are needed
            // because a signed char FF would be taken as -1.
            if (reading.isFrame)
                QCOMPARE(int(reading.value),
                         int((uchar(reading.bytes[0]) << 8) | uchar(reading.bytes[1])));
        }
    }
    QCOMPARE(made, readings);
    QCOMPARE(int(board.outputs()), outputs);
}

void BoardAnswersTest::answerIsWhatTheBoardIsSetToSay() {
    BoardAnswers board;
    QCOMPARE(board.answer(), QByteArray("U"));
    board.setAnswer("x");
    QCOMPARE(board.answer(), QByteArray("x"));
    // An empty answer is a setting in its own right, a silent board, and must not bring back the
    // default "U".
    board.setAnswer({});
    QVERIFY(board.answer().isEmpty());
}

void BoardAnswersTest::timesOnTheLine_data() {
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<bool>("parityBit");
    QTest::addColumn<double>("stopBits");
    QTest::addColumn<QByteArray>("answer");
    // Milliseconds from the frame handed over: at the board, answer at the program, and the
    // shortest time between two frames.
    QTest::addColumn<double>("frameMs");
    QTest::addColumn<double>("answerMs");
    QTest::addColumn<double>("exchangeMs");

    // A start bit, 8 data bits and a stop bit make 10 bits a character, and 9600 baud is 9.6 bits
    // per millisecond. Two frame characters take 20 / 9.6 ms; with one answer character, 30 / 9.6
    // = 3.125 ms.
    QTest::newRow("9600 8N1") << 9600 << 8 << false << 1.0 << QByteArray("U") << 20 / 9.6 << 3.125
                              << 3.125;
    // Parity and the second stop bit count too: 1 + 7 + 1 + 2 = 11 bits a character, so 22 for the
    // frame and 33 with the answer.
    QTest::newRow("9600 7E2") << 9600 << 7 << true << 2.0 << QByteArray("U") << 22 / 9.6 << 33 / 9.6
                              << 33 / 9.6;
    // Half a stop bit must not be rounded away: 1 + 5 + 1.5 = 7.5 bits, so 15 bits at 0.3 per
    // millisecond, or 50 ms, and 75 ms with the answer.
    QTest::newRow("300 5N1.5") << 300 << 5 << false << 1.5 << QByteArray("U") << 15 / 0.3
                               << 22.5 / 0.3 << 22.5 / 0.3;
    QTest::newRow("115200 8O1") << 115200 << 8 << true << 1.0 << QByteArray("U") << 22 / 115.2
                                << 33 / 115.2 << 33 / 115.2;
    // The answer time grows to four characters, 40 bits, but the exchange time depends on the line
    // format alone and still counts one answer character.
    QTest::newRow("an answer of two bytes takes two characters")
        << 9600 << 8 << false << 1.0 << QByteArray("xU") << 20 / 9.6 << 40 / 9.6 << 3.125;
}

void BoardAnswersTest::timesOnTheLine() {
    QFETCH(int, baudRate);
    QFETCH(int, dataBits);
    QFETCH(bool, parityBit);
    QFETCH(double, stopBits);
    QFETCH(QByteArray, answer);
    QFETCH(double, frameMs);
    QFETCH(double, answerMs);
    QFETCH(double, exchangeMs);
    const LineFormat format{baudRate, dataBits, parityBit, stopBits};
    BoardAnswers board;
    board.setAnswer(answer);
    // The times are floating-point quotients, so they are compared within a tolerance rather than
    // for equality.
    QVERIFY(qAbs(BoardAnswers::frameTime(format).count() - frameMs) < 1e-9);
    QVERIFY(qAbs(board.answerTime(format).count() - answerMs) < 1e-9);
    QVERIFY(qAbs(BoardAnswers::exchangeTime(format).count() - exchangeMs) < 1e-9);
}

QTEST_GUILESS_MAIN(BoardAnswersTest)
#include "tst_boardanswers.moc"
