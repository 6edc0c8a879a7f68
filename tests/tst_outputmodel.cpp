// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The outputs model: what each command makes of the states, the value they form and the value
// last put on the line, and when it says so.
#include "core/OutputModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Voie 10 first, as the channels stand on screen; "_" stands for an empty text.
ChannelStates statesFromLeft(const QString& voie10ToVoie1) {
    const QStringList texts = voie10ToVoie1.split(QLatin1Char(' '));
    ChannelStates states;
    for (std::size_t bit = 0; bit < states.size(); ++bit) {
        const QString& text = texts.at(qsizetype(states.size() - 1 - bit));
        states[bit] = text == QLatin1String("_") ? QString() : text;
    }
    return states;
}

enum class Command { SetValue, ComplementChannel, ComplementAll };

} // namespace

Q_DECLARE_METATYPE(Command)

class OutputModelTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void theLineValueIsItsOwn();
    void statesFollowTheBoard_data();
    void statesFollowTheBoard();
};

void OutputModelTest::commands_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QString>("states");
    QTest::addColumn<int>("value");

    const QString zeros = "0 0 0 0 0 0 0 0 0 0";
    QTest::newRow("a value sets every state")
        << zeros << Command::SetValue << 0x201 << "1 0 0 0 0 0 0 0 0 1" << 0x201;
    QTest::newRow("a value replaces texts nobody expected")
        << "_ 10 0 0 0 0 0 0 0 1" << Command::SetValue << 0 << zeros << 0;
    QTest::newRow("Comp. of Voie 1")
        << zeros << Command::ComplementChannel << 1 << "0 0 0 0 0 0 0 0 0 1" << 0x001;
    QTest::newRow("Comp. of Voie 10") << "1 0 0 0 0 0 0 0 0 1" << Command::ComplementChannel << 10
                                      << "0 0 0 0 0 0 0 0 0 1" << 0x001;
    QTest::newRow("Comp. leaves the other texts as they are")
        << "_ 10 0 0 0 0 0 0 0 0" << Command::ComplementChannel << 1 << "_ 10 0 0 0 0 0 0 0 1"
        << 0x301;
    QTest::newRow("Compléments") << "1 0 0 0 0 0 0 0 0 1" << Command::ComplementAll << 0
                                 << "0 1 1 1 1 1 1 1 1 0" << 0x1FE;
    QTest::newRow("Compléments of unexpected texts")
        << "_ 10 0 0 0 0 0 0 0 0" << Command::ComplementAll << 0 << "0 0 1 1 1 1 1 1 1 1" << 0x0FF;
}

// Every command leaves the value the states form, and says so once, even when nothing changed
// (a command redraws the fields over what was typed in them).
void OutputModelTest::commands() {
    QFETCH(QString, start);
    QFETCH(Command, command);
    QFETCH(int, argument);
    QFETCH(QString, states);
    QFETCH(int, value);

    OutputModel outputs;
    outputs.setStates(statesFromLeft(start));
    QCOMPARE(outputs.value(), outputValueOfStates(statesFromLeft(start)));
    QSignalSpy changed(&outputs, &OutputModel::changed);
    switch (command) {
    case Command::SetValue:
        outputs.setValue(OutputValue(argument));
        break;
    case Command::ComplementChannel:
        outputs.complementChannel(argument);
        break;
    case Command::ComplementAll:
        outputs.complementAll();
        break;
    }
    QCOMPARE(outputs.states(), statesFromLeft(states));
    QCOMPARE(int(outputs.value()), value);
    QCOMPARE(int(outputs.effectiveValue()), 0);
    QCOMPARE(changed.count(), 1);

    outputs.setStates(outputs.states());
    QCOMPARE(changed.count(), 2);
}

// What went out last stays until another value goes out, whatever the commands do meanwhile.
void OutputModelTest::theLineValueIsItsOwn() {
    OutputModel outputs;
    QSignalSpy changed(&outputs, &OutputModel::changed);
    outputs.setValue(0x155);
    outputs.showFrame(0x155);
    outputs.complementAll();
    QCOMPARE(int(outputs.value()), 0x2AA);
    QCOMPARE(int(outputs.effectiveValue()), 0x155);
    QCOMPARE(changed.count(), 3);
}

constexpr int Unknown = -1;

void OutputModelTest::statesFollowTheBoard_data() {
    QTest::addColumn<int>("board"); // what the board has before, from a frame; Unknown: none yet
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("frames"); // Unknown: the port closed
    QTest::addColumn<QString>("states");

    QTest::newRow("the first frame sets every channel")
        << Unknown << "1 0 0 0 0 0 0 0 0 1" << QList<int>{0x010} << "0 0 0 0 0 1 0 0 0 0";
    QTest::newRow("the safe value after a step")
        << 0x010 << "0 0 0 0 0 1 0 0 0 0" << QList<int>{0x000} << "0 0 0 0 0 0 0 0 0 0";
    QTest::newRow("a turn-off keeps a change being prepared on another channel")
        << 0x006 << "1 0 0 0 0 0 0 1 1 0" << QList<int>{0x002} << "1 0 0 0 0 0 0 0 1 0";
    QTest::newRow("the off-frame before an on-frame, then the on-frame")
        << 0x001 << "0 0 0 0 0 0 0 0 1 0" << QList<int>{0x000, 0x002} << "0 0 0 0 0 0 0 0 1 0";
    QTest::newRow("a text that already says what the first frame sets stays")
        << Unknown << "_ 10 0 0 0 0 0 0 0 1" << QList<int>{0x302} << "_ 10 0 0 0 0 0 0 1 0";
    QTest::newRow("texts of channels the frame leaves alone stay")
        << 0x004 << "_ 10 0 0 0 0 0 1 0 0" << QList<int>{0x000} << "_ 10 0 0 0 0 0 0 0 0";
    QTest::newRow("after the port closed, every channel again")
        << 0x001 << "0 0 0 0 0 0 0 0 0 1" << QList<int>{Unknown, 0x010} << "0 0 0 0 0 1 0 0 0 0";
}

// A frame that goes out, whoever sent it, sets the channels it changes on the board, so that a
// command after it changes its own channel only.
void OutputModelTest::statesFollowTheBoard() {
    QFETCH(int, board);
    QFETCH(QString, start);
    QFETCH(QList<int>, frames);
    QFETCH(QString, states);

    OutputModel outputs;
    if (board != Unknown)
        outputs.showFrame(OutputValue(board));
    outputs.setStates(statesFromLeft(start));
    QSignalSpy changed(&outputs, &OutputModel::changed);
    for (const int frame : frames) {
        if (frame == Unknown)
            outputs.forgetBoard();
        else
            outputs.showFrame(OutputValue(frame));
    }
    QCOMPARE(outputs.states(), statesFromLeft(states));
    QCOMPARE(outputs.value(), outputValueOfStates(statesFromLeft(states)));
    QCOMPARE(int(outputs.effectiveValue()), frames.last());
    // Each frame redraws the panel.
    QCOMPARE(changed.count(), frames.size() - frames.count(Unknown));
}

QTEST_GUILESS_MAIN(OutputModelTest)
#include "tst_outputmodel.moc"
