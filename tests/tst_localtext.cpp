// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/LocalText.h"

#include <QStringDecoder>
#include <QTest>

namespace {

QString stray(uchar byte) {
    return QChar(char16_t(StrayByteBase + byte));
}

} // namespace

class TestLocalText : public QObject {
    Q_OBJECT
private slots:
    void bytesAndText_data();
    void bytesAndText();
    void everyShortSequenceComesBack();
    void textFromElsewhere();
};

void TestLocalText::bytesAndText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("seq 1.txt") << "seq 1.txt";
    QTest::newRow("UTF-8, two and three bytes")
        << QByteArray("s\xc3\xa9q\xe2\x82\xac.txt") << QStringLiteral("séq€.txt");
    QTest::newRow("UTF-8, four bytes") << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral("😀");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.txt") << "caf" + stray(0xE9) + ".txt";
    QTest::newRow("a sequence cut at the end") << QByteArray("a\xc3") << "a" + stray(0xC3);
    QTest::newRow("a lead byte before ASCII") << QByteArray("\xe9"
                                                            "a")
                                              << stray(0xE9) + "a";
    QTest::newRow("a lone continuation byte") << QByteArray("\x80") << stray(0x80);
    QTest::newRow("overlong NUL") << QByteArray("\xc0\x80") << stray(0xC0) + stray(0x80);
    QTest::newRow("overlong slash, three bytes")
        << QByteArray("\xe0\x80\xaf") << stray(0xE0) + stray(0x80) + stray(0xAF);
    // Bytes that would read as the very characters standing for stray bytes.
    QTest::newRow("an encoded surrogate")
        << QByteArray("\xed\xb3\xa9") << stray(0xED) + stray(0xB3) + stray(0xA9);
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << stray(0xF4) + stray(0x90) + stray(0x80) + stray(0x80);
    QTest::newRow("a stray byte after a four-byte character")
        << QByteArray("\xf0\x9f\x98\x80\xe9") << QStringLiteral("😀") + stray(0xE9);
}

void TestLocalText::bytesAndText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromLocalBytes(bytes), text);
    QCOMPARE(toLocalBytes(text), bytes);
}

// All sequences of up to three bytes with a non-ASCII start: each comes back as it was, and
// well-formed UTF-8 reads as Qt reads it.
void TestLocalText::everyShortSequenceComesBack() {
    // As Qt reads a name: an initial U+FEFF is a character of it, not a byte-order mark.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QByteArray bytes(3, '\0');
    for (int first = 0x80; first <= 0xFF; ++first) {
        for (int second = 0; second <= 0xFF; ++second) {
            for (int third = 0; third <= (first >= 0xE0 ? 0xFF : 0); ++third) {
                bytes[0] = char(first);
                bytes[1] = char(second);
                bytes[2] = char(third);
                const QString text = fromLocalBytes(bytes);
                if (toLocalBytes(text) != bytes)
                    QFAIL(bytes.toHex().constData());
                if (QByteArrayView(bytes).isValidUtf8() && text != utf8.decode(bytes))
                    QFAIL(bytes.toHex().constData());
            }
        }
    }
}

// Text that did not come from the system: UTF-8, and a lone surrogate as Qt writes it in a
// file name.
void TestLocalText::textFromElsewhere() {
    const QString text = QStringLiteral("é") + QChar(0xD800) + u'x' + QChar(0xDC10);
    QCOMPARE(toLocalBytes(text), QByteArray("\xc3\xa9\xef\xbf\xbd"
                                            "x\xef\xbf\xbd"));
}

QTEST_GUILESS_MAIN(TestLocalText)
#include "tst_localtext.moc"
