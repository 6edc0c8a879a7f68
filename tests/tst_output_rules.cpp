// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The channel states, the value they form and the check of a typed hexadecimal value.
#include "core/ChannelStates.h"
#include "core/HexEntryCheck.h"

#include <QTest>

namespace {

// Voie 10 first, as the channels stand on screen.
ChannelStates statesFromLeft(const QStringList& voie10ToVoie1) {
    ChannelStates states;
    for (std::size_t bit = 0; bit < states.size(); ++bit)
        states[bit] = voie10ToVoie1.at(static_cast<qsizetype>(states.size() - 1 - bit));
    return states;
}

// Makes one text per character, so "10" gives "1" and "0". Empty or longer texts can't come from
// here; a row that needs them overwrites items afterwards.
QStringList split(const char* digits) {
    QStringList texts;
    for (const char* c = digits; *c; ++c)
        texts << QString(QLatin1Char(*c));
    return texts;
}

// Captions 02, 03 and 04 share the last text, because only the caption tells which digit was
// refused.
QString errorText(const QString& caption) {
    if (caption == "Erreur 01")
        return "Valeur hexadécimale non valide (3 chiffres) !";
    if (caption == "Erreur 05")
        return "La valeur doit être comprise entre 000 et 3FF";
    return "Valeur hexadécimale non valide !";
}

} // namespace

// Declared in a .cpp file, so the moc output has to be included at the end for Q_OBJECT to link.
class OutputRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the one of the same name plus _data, and runs it once per row,
    // so the names must stay matched.
    void countingAndComplement_data();
    void countingAndComplement();
    void valueOfStates_data();
    void valueOfStates();
    void statesOfValue_data();
    void statesOfValue();
    void hexEntry_data();
    void hexEntry();
};

void OutputRulesTest::countingAndComplement_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("complement");
    QTest::newRow("0") << "0" << false << "1";
    QTest::newRow("1") << "1" << true << "0";
    // Only the exact text "0" is off. Anything else, even empty or "00", is on and has the
    // complement "0".
    QTest::newRow("empty") << "" << true << "0";
    QTest::newRow("10") << "10" << true << "0";
    QTest::newRow("00") << "00" << true << "0";
    QTest::newRow("space 0") << " 0" << true << "0";
    QTest::newRow("letter O") << "O" << true << "0";
}

void OutputRulesTest::countingAndComplement() {
    QFETCH(QString, text);
    QFETCH(bool, on);
    QFETCH(QString, complement);
    QCOMPARE(isChannelOn(text), on);
    QCOMPARE(complementOf(text), complement);
}

void OutputRulesTest::valueOfStates_data() {
    QTest::addColumn<QStringList>("voie10ToVoie1");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("all off") << split("0000000000") << 0x000 << "000";
    QTest::newRow("all on") << split("1111111111") << 0x3FF << "3FF";
    QTest::newRow("Voie 1") << split("0000000001") << 0x001 << "001";
    QTest::newRow("Voie 8") << split("0010000000") << 0x080 << "080";
    QTest::newRow("Voie 9") << split("0100000000") << 0x100 << "100";
    QTest::newRow("Voie 10") << split("1000000000") << 0x200 << "200";
    // Voies 1, 3, 5, 7 and 9 are bits 0, 2, 4, 6 and 8: 0x001 + 0x004 + 0x010 + 0x040 + 0x100 =
    // 0x155.
    QTest::newRow("odd channels") << split("0101010101") << 0x155 << "155";
    QTest::newRow("even channels") << split("1010101010") << 0x2AA << "2AA";
    QStringList odd = split("0000000000");
    // List index i is Voie 10 - i, so these three edits set bits 0, 9 and 4: 0x001 + 0x200 + 0x010
    // = 0x211.
    odd[9] = "";   // Voie 1
    odd[0] = "10"; // Voie 10
    odd[5] = "\t"; // Voie 5
    QTest::newRow("unexpected texts count as on") << odd << 0x211 << "211";
}

void OutputRulesTest::valueOfStates() {
    QFETCH(QStringList, voie10ToVoie1);
    QFETCH(int, value);
    QFETCH(QString, shown);
    const OutputValue computed = outputValueOfStates(statesFromLeft(voie10ToVoie1));
    QCOMPARE(computed, value);
    QCOMPARE(outputValueText(computed), shown);
}

void OutputRulesTest::statesOfValue_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("voie10ToVoie1");
    QTest::newRow("000") << 0x000 << split("0000000000");
    QTest::newRow("3FF") << 0x3FF << split("1111111111");
    QTest::newRow("155") << 0x155 << split("0101010101");
    QTest::newRow("2AA") << 0x2AA << split("1010101010");
    QTest::newRow("201") << 0x201 << split("1000000001");
}

void OutputRulesTest::statesOfValue() {
    QFETCH(int, value);
    QFETCH(QStringList, voie10ToVoie1);
    const ChannelStates states = channelStatesOf(static_cast<OutputValue>(value));
    // Compares the texts themselves, so the states must be exactly "0" or "1"; another text that
    // counts as on would fail here. The next check goes back to the value.
    QCOMPARE(states, statesFromLeft(voie10ToVoie1));
    QCOMPARE(outputValueOfStates(states), value);
}

void OutputRulesTest::hexEntry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");       // -1 when refused
    QTest::addColumn<QString>("caption"); // of the refusal

    // The caption stays empty because hexEntry() returns before reading it for an accepted value.
    const auto accepted = [](const char* name, const QString& text, int value) {
        QTest::newRow(name) << text << value << QString();
    };
    const auto refused = [](const char* name, const QString& text, const char* caption) {
        QTest::newRow(name) << text << -1 << QString::fromLatin1(caption);
    };
    accepted("000", "000", 0x000);
    accepted("3FF", "3FF", 0x3FF);
    accepted("19A", "19A", 0x19A);
    accepted("2AA", "2AA", 0x2AA);
    refused("empty", "", "Erreur 01");
    refused("two digits", "12", "Erreur 01");
    refused("four digits", "1234", "Erreur 01");
    // Four characters: the entry is not trimmed before its length is checked.
    refused("padded valid value", " 3FF", "Erreur 01");
    // The emoji takes two UTF-16 units, so QString::size() is 3 here. The refusal shows that
    // characters are counted, not units.
    refused("two characters, one outside the basic plane", QString::fromUtf8("1\U0001F600"),
            "Erreur 01");
    // Three characters long, so it passes the length check and fails on the first digit instead.
    refused("leading space", " 12", "Erreur 02");
    refused("G first", "G00", "Erreur 02");
    // The first wrong digit decides the caption, even when later ones are wrong too.
    refused("all invalid", "GGG", "Erreur 02");
    // '/' comes just before '0' in character order, as '@' does before 'A'; ':' just after '9' and
    // 'G' just after 'F' test the other ends of the two ranges.
    refused("below 0", "/00", "Erreur 02");
    refused("between 9 and A", "@00", "Erreur 02");
    refused("lower case second", "3ff", "Erreur 03");
    refused("colon second", "3:0", "Erreur 03");
    refused("invalid third", "30G", "Erreur 04");
    // Decoding as UTF-8 keeps the accented letter one character, so the length is still 3 and the
    // third digit is reached.
    refused("accented third", QString::fromUtf8("30é"), "Erreur 04");
    // 0x400 is 1024, one above the highest accepted value, 0x3FF.
    refused("400", "400", "Erreur 05");
    refused("FFF", "FFF", "Erreur 05");
    // Both out of range and wrong in its third digit; the digit error wins.
    refused("range checked after the digits", "F0G", "Erreur 04");
}

void OutputRulesTest::hexEntry() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, caption);
    const auto checked = checkHexEntry(text);
    if (value >= 0) {
        // QVERIFY leaves the function on failure, so std::get is reached only when the variant
        // holds that type.
        QVERIFY(std::holds_alternative<OutputValue>(checked));
        QCOMPARE(std::get<OutputValue>(checked), value);
        return;
    }
    QVERIFY(std::holds_alternative<HexEntryError>(checked));
    const HexEntryError& error = std::get<HexEntryError>(checked);
    QCOMPARE(error.caption, caption);
    QCOMPARE(error.text, errorText(caption));
}

// The checks need no application object or event loop, so the generated main() creates none.
QTEST_APPLESS_MAIN(OutputRulesTest)
#include "tst_output_rules.moc"
