// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A sequence held to a board profile before it runs: each fault with its step, in step order.
#include "core/SequenceCheck.h"

#include "core/PlayRequest.h"

#include <QStringList>
#include <QTest>

namespace {

// Voie 1 and 2 interlocked, Voie 9 and 10 too; Voie 3 may stay on 2000 ms.
BoardProfile benchProfile(int deadTime) {
    BoardProfile profile;
    profile.groups = {{QStringLiteral("moteur"), 0x003}, {QStringLiteral("vannes"), 0x300}};
    profile.deadTime = deadTime;
    profile.maxOnTime[2] = 2000;
    return profile;
}

std::vector<OutputValue> valuesOf(const QStringList& hex) {
    std::vector<OutputValue> values;
    for (const QString& value : hex)
        values.push_back(OutputValue(value.toInt(nullptr, 16)));
    return values;
}

QStringList textsOf(const std::vector<SequenceFault>& faults) {
    QStringList texts;
    for (const SequenceFault& fault : faults)
        texts << fault.text();
    return texts;
}

} // namespace

class SequenceCheckTest : public QObject {
    Q_OBJECT
private slots:
    void faults_data();
    void faults();
    void cellsOfAFault();
    void withoutProfile();
    void partOfAFile();
};

void SequenceCheckTest::faults_data() {
    QTest::addColumn<int>("deadTime");
    QTest::addColumn<int>("stepDuration");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("good") << 50 << 100 << 1 << QStringList{"001", "002", "004", "000", "300"}
                          << QStringList{"Pas 5 : Voie 9 et Voie 10 sont du même groupe"};
    QTest::newRow("two groups broken in one step, then another")
        << 50 << 100 << 1 << QStringList{"000", "000", "303", "000", "003"}
        << QStringList{"Pas 3 : Voie 1 et Voie 2 sont du même groupe",
                       "Pas 3 : Voie 9 et Voie 10 sont du même groupe",
                       "Pas 5 : Voie 1 et Voie 2 sont du même groupe"};
    // The step must hold the dead time between the off-frame and the on-frame.
    QTest::newRow("dead time fits")
        << 50 << 51 << 1 << QStringList{"001", "002", "001"} << QStringList();
    QTest::newRow("no dead time fits any step")
        << 0 << 1 << 1 << QStringList{"001", "002"} << QStringList();
    QTest::newRow("dead time as long as the step")
        << 50 << 50 << 1 << QStringList{"001", "002"}
        << QStringList{"Pas 2 : Voie 1 s'éteint et Voie 2 s'allume : le temps mort de 50 ms ne "
                       "tient pas dans un pas de 50 ms"};
    QTest::newRow("an off-step in between counts")
        << 100 << 50 << 1 << QStringList{"001", "000", "002", "000", "000", "001"}
        << QStringList{"Pas 3 : Voie 2 s'allume 1 pas après l'extinction de Voie 1 : le temps "
                       "mort de 100 ms ne tient pas dans 2 pas de 50 ms"};
    QTest::newRow("the rest of the dead time fits in the step after an off-step")
        << 99 << 50 << 1 << QStringList{"001", "000", "002"} << QStringList();
    QTest::newRow("the same output off and on again")
        << 80 << 50 << 1 << QStringList{"001", "200", "201"} << QStringList();
    // Played again, the last step leads to the first.
    QTest::newRow("the last step to the first, played twice")
        << 50 << 50 << 2 << QStringList{"001", "000", "002"}
        << QStringList{"Pas 1 : Voie 2 s'éteint et Voie 1 s'allume : le temps mort de 50 ms ne "
                       "tient pas dans un pas de 50 ms"};
    QTest::newRow("the last step to the first, played once")
        << 50 << 50 << 1 << QStringList{"001", "000", "002"} << QStringList();
    // Voie 3 may stay on 2000 ms: two steps of 1000 ms, not three.
    QTest::newRow("on as long as allowed")
        << 50 << 1000 << 1 << QStringList{"004", "004", "000", "004"} << QStringList();
    QTest::newRow("on too long")
        << 50 << 1000 << 1 << QStringList{"000", "004", "004", "004", "000"}
        << QStringList{"Pas 2 : Voie 3 reste allumée 3000 ms, plus que sa durée maximale de "
                       "2000 ms"};
    QTest::newRow("on too long across passes")
        << 50 << 1000 << 3 << QStringList{"004", "000", "004", "004"}
        << QStringList{"Pas 3 : Voie 3 reste allumée 3000 ms, plus que sa durée maximale de "
                       "2000 ms"};
    QTest::newRow("on through every pass")
        << 50 << 500 << 3 << QStringList{"004", "004"}
        << QStringList{"Pas 1 : Voie 3 reste allumée 3000 ms, plus que sa durée maximale de "
                       "2000 ms"};
    QTest::newRow("on without end") << 50 << 10 << 0 << QStringList{"004"}
                                    << QStringList{"Pas 1 : Voie 3 reste allumée sans fin, plus "
                                                   "que sa durée maximale de 2000 ms"};
    QTest::newRow("faults of each kind, in step order")
        << 50 << 1000 << 1 << QStringList{"004", "004", "005", "003"}
        << QStringList{"Pas 1 : Voie 3 reste allumée 3000 ms, plus que sa durée maximale de "
                       "2000 ms",
                       "Pas 4 : Voie 1 et Voie 2 sont du même groupe"};
}

void SequenceCheckTest::faults() {
    QFETCH(int, deadTime);
    QFETCH(int, stepDuration);
    QFETCH(int, passes);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    const auto faults =
        checkSequence(valuesOf(steps), benchProfile(deadTime), stepDuration, passes);
    QCOMPARE(textsOf(faults), expected);
}

// What a window marks: the steps and the outputs of each fault.
void SequenceCheckTest::cellsOfAFault() {
    std::vector<StepTable::Step> steps(5);
    steps[1][9] = steps[2][9] = steps[3][9] = true; // Voie 1 on at steps 2 to 4
    steps[3][8] = true;                             // and Voie 2 at step 4
    steps[4][7] = true;                             // Voie 3 at step 5
    steps[0][7] = true;                             // and at step 1
    const auto faults = checkSequence(steps, benchProfile(50), 1500, 2);
    QCOMPARE(faults.size(), std::size_t(2));
    QCOMPARE(faults[0].kind, SequenceFault::Kind::SameGroup);
    QCOMPARE(faults[0].step, 4);
    QCOMPARE(faults[0].lastStep, 4);
    QCOMPARE(faults[0].channels, OutputValue(0x003));
    QCOMPARE(faults[1].kind, SequenceFault::Kind::TooLongOn);
    QCOMPARE(faults[1].step, 5);
    QCOMPARE(faults[1].lastStep, 1);
    QCOMPARE(faults[1].channels, OutputValue(0x004));
}

void SequenceCheckTest::withoutProfile() {
    QVERIFY(checkSequence(valuesOf({"3FF", "000", "3FF"}), BoardProfile(), 1, 0).empty());
}

// A play of part of a file is held to the rules on that part, its fault numbered as in the file.
void SequenceCheckTest::partOfAFile() {
    std::vector<StepTable::Step> steps(6);
    steps[1][9] = steps[1][8] = true; // Voie 1 and Voie 2 at step 2, before the part
    steps[4][9] = steps[4][8] = true; // and at step 5, within it
    PlayRequest play;
    play.from = 3;
    play.to = 5;
    const auto fault = play.rulesFault(steps, benchProfile(50));
    QVERIFY(fault);
    QCOMPARE(fault->step, 5);
    QCOMPARE(fault->lastStep, 5);
    play.to = 4;
    QVERIFY(!play.rulesFault(steps, benchProfile(50)));
}

QTEST_GUILESS_MAIN(SequenceCheckTest)
#include "tst_sequencecheck.moc"
