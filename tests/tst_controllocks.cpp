// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ControlLocks.h"

#include <QTest>

// Every state the rule can meet: each playback mode, with the port closed and open, with and
// without the manual panel given back by a receive failure.
class ControlLocksTest : public QObject {
    Q_OBJECT
private slots:
    void usableControls_data();
    void usableControls();
};

namespace {

QStringList usable(const ControlLocks& locks) {
    QStringList names;
    const std::pair<bool, const char*> flags[] = {
        {locks.openPort, "openPort"},
        {locks.closePort, "closePort"},
        {locks.setUpPort, "setUpPort"},
        {locks.manualPanel, "manualPanel"},
        {locks.sequencerPanel, "sequencerPanel"},
        {locks.sequenceEditing, "sequenceEditing"},
        {locks.stepByStep, "stepByStep"},
    };
    for (const auto& [on, name] : flags)
        if (on)
            names << QString::fromLatin1(name);
    return names;
}

} // namespace

void ControlLocksTest::usableControls_data() {
    using Mode = Sequencer::Mode;
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("givenBack");
    QTest::addColumn<QStringList>("expected");

    const QStringList closedIdle{"openPort", "setUpPort", "sequenceEditing", "stepByStep"};
    const QStringList closedPlaying{"openPort", "setUpPort"};
    const QStringList closedStepByStep{"openPort", "setUpPort", "stepByStep"};
    const QStringList openIdle{"closePort", "manualPanel", "sequencerPanel", "sequenceEditing",
                               "stepByStep"};
    // A closed port locks the panels whatever a receive failure gave back.
    for (const bool givenBack : {false, true}) {
        const char* back = givenBack ? ", given back" : "";
        QTest::addRow("closed, idle%s", back) << Mode::Idle << false << givenBack << closedIdle;
        QTest::addRow("closed, continuous%s", back)
            << Mode::Continuous << false << givenBack << closedPlaying;
        QTest::addRow("closed, step by step%s", back)
            << Mode::StepByStep << false << givenBack << closedStepByStep;
        QTest::addRow("closed, halted%s", back)
            << Mode::Halted << false << givenBack << closedPlaying;
        // Idle, the manual panel is usable anyway.
        QTest::addRow("open, idle%s", back) << Mode::Idle << true << givenBack << openIdle;
    }
    QTest::newRow("open, continuous")
        << Mode::Continuous << true << false << QStringList{"closePort", "sequencerPanel"};
    QTest::newRow("open, continuous, given back")
        << Mode::Continuous << true << true
        << QStringList{"closePort", "manualPanel", "sequencerPanel"};
    QTest::newRow("open, step by step") << Mode::StepByStep << true << false
                                        << QStringList{"closePort", "sequencerPanel", "stepByStep"};
    QTest::newRow("open, step by step, given back")
        << Mode::StepByStep << true << true
        << QStringList{"closePort", "manualPanel", "sequencerPanel", "stepByStep"};
    QTest::newRow("open, halted") << Mode::Halted << true << false
                                  << QStringList{"closePort", "sequencerPanel"};
    QTest::newRow("open, halted, given back")
        << Mode::Halted << true << true
        << QStringList{"closePort", "manualPanel", "sequencerPanel"};
}

void ControlLocksTest::usableControls() {
    QFETCH(Sequencer::Mode, mode);
    QFETCH(bool, portOpen);
    QFETCH(bool, givenBack);
    QFETCH(QStringList, expected);
    QCOMPARE(usable(controlLocksFor(mode, portOpen, givenBack)), expected);
}

QTEST_GUILESS_MAIN(ControlLocksTest)
#include "tst_controllocks.moc"
