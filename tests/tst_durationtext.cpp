// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/DurationText.h"
#include "core/MillisecondsText.h"

#include <QTest>

// Checks reading a whole number from text and writing milliseconds as text. Each test is a pair:
// the slot ending in _data fills a table of named rows, and QTest then runs its partner once per
// row, where QFETCH takes the columns by name. One table holds texts that must be read and their
// values, the next holds texts that must give no value at all, and the last holds rounding, zeros
// and sign in the written form. The columns' names and types must match those in QFETCH.
class TestDurationText : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void writesMilliseconds_data();
    void writesMilliseconds();
};

void TestDurationText::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << "250" << 250;
    QTest::newRow("leading spaces") << "   250" << 250;
    QTest::newRow("plus") << "+250" << 250;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("spaces then sign") << "  -5" << -5;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "000000000000100" << 100;
    QTest::newRow("dollar") << "$1F4" << 500;
    QTest::newRow("0x") << "0x1F4" << 500;
    QTest::newRow("0X") << "0X1f4" << 500;
    QTest::newRow("x") << "x1F4" << 500;
    QTest::newRow("X lower digits") << "Xabc" << 0xabc;
    QTest::newRow("signed hex") << "-$10" << -16;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // A row's value must have exactly the column's type. 2147483648 does not fit an int, so it is
    // negated as a long long and the result cast back.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
    QTest::newRow("largest hex") << "$7FFFFFFF" << 0x7FFFFFFF;
    // The digits after the prefix are a magnitude, not a bit pattern: $80000000 is 2147483648 and
    // fits only once negated. The same digits without the minus are among the refused rows, as is
    // $FFFFFFFF, which does not read as -1.
    QTest::newRow("smallest hex") << "-$80000000" << int(-2147483648LL);
}

void TestDurationText::reads() {
    QFETCH(QString, text);
    QFETCH(int, value);
    const std::optional<qint32> result = durationFromText(text);
    // Ends the test on a refused text, before the empty optional would be dereferenced.
    QVERIFY(result.has_value());
    QCOMPARE(*result, value);
}

void TestDurationText::refuses_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("spaces only") << "   ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing space") << "12 ";
    QTest::newRow("trailing letter") << "12a";
    QTest::newRow("space after sign") << "- 5";
    QTest::newRow("two signs") << "--5";
    QTest::newRow("sign only") << "-";
    QTest::newRow("prefix only") << "$";
    QTest::newRow("0x only") << "0x";
    QTest::newRow("hex digit without prefix") << "1F4";
    QTest::newRow("two prefixes") << "$x1F4";
    QTest::newRow("leading tab") << "\t250";
    QTest::newRow("decimal point") << "2.5";
    // Unicode counts these as decimal digits, so a reader relying on QChar::isDigit would accept
    // them. Only ASCII digits may pass.
    QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11\uFF10\uFF10");
    QTest::newRow("above largest") << "2147483648";
    QTest::newRow("below smallest") << "-2147483649";
    QTest::newRow("far above") << "99999999999999999999999";
    QTest::newRow("hex above largest") << "$80000000";
    QTest::newRow("hex all ones") << "$FFFFFFFF";
    QTest::newRow("hex below smallest") << "-$80000001";
}

void TestDurationText::refuses() {
    QFETCH(QString, text);
    QCOMPARE(durationFromText(text), std::nullopt);
}

void TestDurationText::writesMilliseconds_data() {
    QTest::addColumn<double>("ms");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("dropZeros");
    QTest::addColumn<QString>("text");

    QTest::newRow("zeros kept") << 12.3 << 3 << false << "12,300 ms";
    QTest::newRow("zeros dropped") << 12.3 << 3 << true << "12,3 ms";
    QTest::newRow("whole, comma dropped") << 100.0 << 1 << true << "100 ms";
    QTest::newRow("rounded") << 9.76 << 1 << true << "9,8 ms";
    QTest::newRow("no group separator") << 1234.5 << 1 << false << "1234,5 ms";
    QTest::newRow("negative") << -0.5 << 2 << true << "-0,5 ms";
    // To two decimals, -0.001 rounds to a negative zero, which must lose its sign whether its
    // zeros are dropped or kept. -0.5 keeps its sign, as a digit other than zero remains.
    QTest::newRow("negative rounded to zero") << -0.001 << 2 << true << "0 ms";
    QTest::newRow("negative zero kept") << -0.001 << 2 << false << "0,00 ms";
}

void TestDurationText::writesMilliseconds() {
    QFETCH(double, ms);
    QFETCH(int, decimals);
    QFETCH(bool, dropZeros);
    QFETCH(QString, text);

    const auto zeros = dropZeros ? TrailingZeros::Dropped : TrailingZeros::Kept;
    QCOMPARE(millisecondsText(Milliseconds(ms), decimals, zeros), text);
}

QTEST_APPLESS_MAIN(TestDurationText)
#include "tst_durationtext.moc"
