// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ControlLocks.h"

#include <QTest>

// Checks the rule that turns a LockState into the set of usable controls. Each row holds a state
// and the names expected for it; the test passes the state to controlLocksFor, lists the flags
// that are on and compares the two lists. One table covers what the port, the playback mode and
// the given-back panel decide, the other the commands that also need a selection, a history or the
// like. The states are plain values, so no port or window is involved.
Q_DECLARE_METATYPE(LockState)

// Every state the rule can meet: each playback mode, with the port closed and open, with and
// without the manual panel given back by a receive failure.
class ControlLocksTest : public QObject {
    Q_OBJECT
private slots:
    void usableControls_data();
    void usableControls();
    void commandsWithNeedsOfTheirOwn_data();
    void commandsWithNeedsOfTheirOwn();
};

namespace {

// Turns the flags into names, so that a mismatch shows which control is wrongly locked or free,
// not just that something differs.
QStringList usable(const ControlLocks& locks) {
    QStringList names;
    // The order here is the order of the result, and list comparison respects order, so expected
    // lists must follow it. A flag without an entry here or in usableCommands goes unchecked.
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

// The controls that need something more than the port and the playback's mode.
QStringList usableCommands(const ControlLocks& locks) {
    QStringList names;
    // insertStep stands between paste and deleteSteps, so rows that expect deleteSteps have to
    // spell out the whole list instead of appending to a shared one.
    const std::pair<bool, const char*> flags[] = {
        {locks.commandValidation, "commandValidation"},
        {locks.undo, "undo"},
        {locks.redo, "redo"},
        {locks.cut, "cut"},
        {locks.copy, "copy"},
        {locks.paste, "paste"},
        {locks.insertStep, "insertStep"},
        {locks.deleteSteps, "deleteSteps"},
        {locks.openFile, "openFile"},
        {locks.saveFile, "saveFile"},
        {locks.exportFile, "exportFile"},
        {locks.playRecord, "playRecord"},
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

    // With the port closed, neither panel appears in any list; the playback mode decides only
    // about editing and stepping.
    const QStringList closedIdle{"openPort", "setUpPort", "sequenceEditing", "stepByStep"};
    // Serves the halted rows too: both modes lock editing and stepping.
    const QStringList closedPlaying{"openPort", "setUpPort"};
    const QStringList closedStepByStep{"openPort", "setUpPort", "stepByStep"};
    const QStringList openIdle{"closePort", "manualPanel", "sequencerPanel", "sequenceEditing",
                               "stepByStep"};
    // A closed port locks the panels whatever a receive failure gave back.
    for (const bool givenBack : {false, true}) {
        // Keeps row names unique across the two passes. Five rows per pass make ten, and the six
        // below bring the total to 16: four modes, port closed or open, panel given back or not.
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
    // With the port open and a mode other than idle, the given-back flag does matter. Each such
    // mode has two rows that differ by "manualPanel" alone.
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
    // The braces fill the first three members of LockState in this order, and the others keep
    // their defaults. Swapping the two bools there would still compile but mix up the rows.
    QCOMPARE(usable(controlLocksFor({mode, portOpen, givenBack})), expected);
}

// The manual panel's "Validation" follows the send option alone; the table's commands follow the
// playback and what they act on, never the port.
void ControlLocksTest::commandsWithNeedsOfTheirOwn_data() {
    using Mode = Sequencer::Mode;
    // The whole state is one column, which needs the metatype declaration at the top.
    QTest::addColumn<LockState>("state");
    QTest::addColumn<QStringList>("expected");

    // Holds for the idle rows only: a halted state loses insertStep, and continuous play loses all
    // four.
    const QStringList always{"insertStep", "openFile", "saveFile", "exportFile"};
    LockState idle;
    // Switched off so that commandValidation stays out of the rows built from this state.
    idle.deferredCommand = false;
    QTest::newRow("idle, nothing to act on") << idle << always;
    LockState everything = idle;
    everything.canUndo = everything.canRedo = everything.stepsSelected = true;
    everything.clipboardHoldsText = true;
    QTest::newRow("idle, everything to act on")
        << everything
        << QStringList{"undo",       "redo",        "cut",      "copy",     "paste",
                       "insertStep", "deleteSteps", "openFile", "saveFile", "exportFile"};
    // This row and the next three each add one condition to idle, so a command tied to the wrong
    // condition shows up.
    LockState undoOnly = idle;
    undoOnly.canUndo = true;
    QTest::newRow("history to undo") << undoOnly << QStringList{"undo"} + always;
    LockState redoOnly = idle;
    redoOnly.canRedo = true;
    QTest::newRow("history to redo") << redoOnly << QStringList{"redo"} + always;
    LockState selected = idle;
    selected.stepsSelected = true;
    // A selection frees cut, copy and deleteSteps, but not paste, which depends on the clipboard.
    QTest::newRow("steps selected")
        << selected << QStringList{"cut",      "copy",     "insertStep", "deleteSteps",
                                   "openFile", "saveFile", "exportFile"};
    LockState clipboard = idle;
    clipboard.clipboardHoldsText = true;
    QTest::newRow("text on the clipboard")
        << clipboard << QStringList{"paste", "insertStep", "openFile", "saveFile", "exportFile"};
    // Compared with the "everything" row only commandValidation is added, through deferredCommand.
    // The closed port takes nothing away.
    LockState closed = everything;
    closed.portOpen = false;
    closed.deferredCommand = true;
    QTest::newRow("port closed, deferred")
        << closed
        << QStringList{
               "commandValidation", "undo",        "redo",     "cut",      "copy",      "paste",
               "insertStep",        "deleteSteps", "openFile", "saveFile", "exportFile"};
    for (const Mode mode : {Mode::Continuous, Mode::StepByStep}) {
        LockState playing = everything;
        playing.mode = mode;
        playing.portOpen = true;
        // Everything is there to act on and still no command is usable, so the lock comes from
        // playing.
        QTest::addRow("playing (%d), immediate", int(mode)) << playing << QStringList{};
        // The row above has its own copy of the state, so changing the object here does not alter
        // it.
        playing.deferredCommand = true;
        playing.manualPanelGivenBack = true;
        QTest::addRow("playing (%d), deferred, given back", int(mode))
            << playing << QStringList{"commandValidation"};
    }
    // No play runs any more: the files can be saved and opened, nothing else edited.
    LockState halted = everything;
    halted.mode = Mode::Halted;
    halted.portOpen = true;
    QTest::newRow("halted by a fault")
        << halted << QStringList{"openFile", "saveFile", "exportFile"};
    // The same list as with the port open: for a halted state the port makes no difference here.
    halted.portOpen = false;
    QTest::newRow("halted, port closed")
        << halted << QStringList{"openFile", "saveFile", "exportFile"};
    // portOpen is left at its default, and that is the whole difference from the immediate
    // "playing" row of this mode. There nothing is usable; here the three file commands are.
    LockState stepByStepClosed = everything;
    stepByStepClosed.mode = Mode::StepByStep;
    QTest::newRow("step by step, port closed")
        << stepByStepClosed << QStringList{"openFile", "saveFile", "exportFile"};
    // Continuous play locks the files even with the port closed, unlike step by step.
    LockState continuousClosed = stepByStepClosed;
    continuousClosed.mode = Mode::Continuous;
    QTest::newRow("continuous, port closed") << continuousClosed << QStringList{};
    // The record of the last play is there to look at once no play runs, whatever ended it.
    LockState recorded = idle;
    recorded.playRecorded = true;
    // playRecord is the last entry of the table, so it can simply be appended.
    QTest::newRow("idle, a play recorded") << recorded << always + QStringList{"playRecord"};
    recorded.mode = Mode::Halted;
    recorded.portOpen = false;
    QTest::newRow("halted, a play recorded")
        << recorded << QStringList{"openFile", "saveFile", "exportFile", "playRecord"};
    // playRecorded is still true from above, but a running play hides the record again.
    recorded.mode = Mode::Continuous;
    recorded.portOpen = true;
    QTest::newRow("playing again, a play recorded") << recorded << QStringList{};
}

void ControlLocksTest::commandsWithNeedsOfTheirOwn() {
    QFETCH(LockState, state);
    QFETCH(QStringList, expected);
    // Compares only the second group of flags; those listed by usable are left to usableControls.
    QCOMPARE(usableCommands(controlLocksFor(state)), expected);
}

QTEST_GUILESS_MAIN(ControlLocksTest)
#include "tst_controllocks.moc"
