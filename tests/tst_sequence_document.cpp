// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's edits as commands of the undo stack, without a window: one command per edit, each
// taken back and made again, and the unsaved state that follows the stack's clean state.
#include "StepsOfValues.h"
#include "core/Sequencer.h"
#include "ui/SequenceDocument.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// One value for each row of commandsTakenBackAndMadeAgain_data; edit() turns it into the document
// call, so that a row can carry its edit as plain data.
enum class Op { Append, RemoveLast, Insert, Delete, Paste, Load, Stroke, Keys };

// Reads the steps from the sequencer and not from the document, so the comparisons see what the
// commands did to the table itself. Steps are numbered from 1.
QList<int> valuesOf(const Sequencer& sequencer) {
    QList<int> values;
    for (qint32 step = 1; step <= sequencer.stepCount(); ++step)
        values << sequencer.stepValue(step);
    return values;
}

const QString One = QStringLiteral("1");

// Voie 10, 9 and 8 of step 1 painted "1".
void paintThreeCells(SequenceDocument& document, bool oneStroke) {
    // Columns 1 to 3 are the bits 0x200, 0x100 and 0x080 of the step's value, so a step 1 of 0x001
    // becomes 0x381.
    for (int col = 1; col <= 3; ++col) {
        // With oneStroke the stroke starts at column 1 and the next two cells join its command;
        // otherwise each cell opens a stroke, and so a command, of its own.
        if (!oneStroke || col == 1)
            document.startStroke();
        document.paintCell(col, 1, One);
    }
}

void edit(SequenceDocument& document, Op op) {
    switch (op) {
    case Op::Append:
        return document.appendStep();
    case Op::RemoveLast:
        return document.removeLastStep();
    case Op::Insert:
        // insertSteps gives a bool, which a void function cannot return, hence the separate
        // return. The new step becomes step 2 and the former steps 2 and 3 move down.
        document.insertSteps(2, {StepTable::Step{}});
        return;
    case Op::Delete:
        // Steps 1 and 3 do not touch, yet both must go in one command, which leaves 0x002.
        return document.deleteSteps({1, 3});
    case Op::Paste:
        document.insertSteps(1, stepsOfValues({0x3FF, 0x155}));
        return;
    case Op::Load:
        return document.loaded(stepsOfValues({0x0F0}), QStringLiteral("/tmp/dossier/autre.txt"));
    case Op::Stroke:
        return paintThreeCells(document, true);
    case Op::Keys:
        return paintThreeCells(document, false);
    }
}

} // namespace

// Each test makes its own Sequencer with a SequenceDocument over it and drives the document, then
// checks some of these: the steps in the sequencer, the count of commands on the stack, the file
// name and the unsaved state.
class SequenceDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void commandsTakenBackAndMadeAgain_data();
    void commandsTakenBackAndMadeAgain();
    void editsThatChangeNothingMakeNoCommand();
    void unsavedFollowsTheSavedPoint();
    void loadTakenBack();
    void insertThatDoesNotFit();
};

void SequenceDocumentTest::commandsTakenBackAndMadeAgain_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("commands");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("Nouveau pas") << Op::Append << 1 << QList<int>{0x001, 0x002, 0x003, 0};
    QTest::newRow("Supprimer le dernier pas") << Op::RemoveLast << 1 << QList<int>{0x001, 0x002};
    QTest::newRow("insert") << Op::Insert << 1 << QList<int>{0x001, 0, 0x002, 0x003};
    QTest::newRow("delete, two runs at once") << Op::Delete << 1 << QList<int>{0x002};
    QTest::newRow("paste") << Op::Paste << 1 << QList<int>{0x3FF, 0x155, 0x001, 0x002, 0x003};
    QTest::newRow("load") << Op::Load << 1 << QList<int>{0x0F0};
    QTest::newRow("a drag over three cells") << Op::Stroke << 1 << QList<int>{0x381, 0x002, 0x003};
    QTest::newRow("three cells by keys") << Op::Keys << 3 << QList<int>{0x381, 0x002, 0x003};
}

void SequenceDocumentTest::commandsTakenBackAndMadeAgain() {
    QFETCH(Op, op);
    QFETCH(int, commands);
    QFETCH(QList<int>, after);
    Sequencer sequencer;
    SequenceDocument document(sequencer);
    document.loaded(stepsOfValues({0x001, 0x002, 0x003}), QStringLiteral("seq.txt"));
    QUndoStack& stack = document.undoStack();
    // The load is a command itself, so the count is taken after it; the undo loop below then stops
    // short of taking this load back.
    const int start = stack.count();
    QVERIFY(!document.hasUnsavedChanges());

    edit(document, op);
    QCOMPARE(stack.count() - start, commands);
    QCOMPARE(valuesOf(sequencer), after);
    // A load leaves the table as its file has it, so it is the one edit with nothing to save.
    QCOMPARE(document.hasUnsavedChanges(), op != Op::Load);

    for (int i = 0; i < commands; ++i)
        stack.undo();
    QCOMPARE(valuesOf(sequencer), (QList<int>{0x001, 0x002, 0x003}));
    // Back to the table as it was loaded: nothing to save, unless a load was taken back.
    QCOMPARE(document.hasUnsavedChanges(), op == Op::Load);

    for (int i = 0; i < commands; ++i)
        stack.redo();
    QCOMPARE(valuesOf(sequencer), after);
}

void SequenceDocumentTest::editsThatChangeNothingMakeNoCommand() {
    Sequencer sequencer;
    SequenceDocument document(sequencer);
    document.startStroke();
    document.paintCell(1, 1, QStringLiteral("0")); // already "0"
    document.paintCell(1, 2, One);                 // past the last step
    document.removeLastStep();                     // the only step is zeros already
    // Step 5 is past the end of a table of one step.
    document.deleteSteps({5});
    QCOMPARE(document.undoStack().count(), 0);
    QVERIFY(!document.hasUnsavedChanges());
}

void SequenceDocumentTest::unsavedFollowsTheSavedPoint() {
    Sequencer sequencer;
    SequenceDocument document(sequencer);
    QSignalSpy unsaved(&document, &SequenceDocument::unsavedChangesChanged);
    QSignalSpy named(&document, &SequenceDocument::fileNameChanged);
    QUndoStack& stack = document.undoStack();

    document.appendStep();
    QVERIFY(document.hasUnsavedChanges());
    document.saved(QStringLiteral("/home/user/séquences/essai.txt"));
    QVERIFY(!document.hasUnsavedChanges());
    QCOMPARE(document.fileName(), QStringLiteral("essai.txt"));
    document.appendStep();
    QVERIFY(document.hasUnsavedChanges());
    stack.undo();
    QVERIFY(!document.hasUnsavedChanges()); // back to what was saved
    stack.undo();
    QVERIFY(document.hasUnsavedChanges()); // before it
    stack.redo();
    QVERIFY(!document.hasUnsavedChanges());
    // One signal for each flip: append, save, append, undo, undo, redo.
    QCOMPARE(unsaved.count(), 6);
    // The save gives the name; the edits, undos and redo leave it alone.
    QCOMPARE(named.count(), 1);
}

// A load taken back gives the table and the name before it; the table differs from the file
// last loaded.
void SequenceDocumentTest::loadTakenBack() {
    Sequencer sequencer;
    SequenceDocument document(sequencer);
    document.loaded(stepsOfValues({0x001}), QStringLiteral("un.txt"));
    document.loaded(stepsOfValues({0x002, 0x003}), QStringLiteral("deux.txt"));
    QCOMPARE(document.undoStack().count(), 2);
    document.undoStack().undo();
    QCOMPARE(valuesOf(sequencer), QList<int>{0x001});
    QVERIFY(document.hasUnsavedChanges());
    QCOMPARE(document.fileName(), QStringLiteral("un.txt"));
    // The same steps loaded again: nothing to take back, and saved.
    document.undoStack().redo();
    // The redo returns to the clean state of the second load. Loading the same steps and name from
    // there adds no command, so the count stays 2.
    document.loaded(stepsOfValues({0x002, 0x003}), QStringLiteral("deux.txt"));
    QCOMPARE(document.undoStack().count(), 2);
    QVERIFY(!document.hasUnsavedChanges());
}

void SequenceDocumentTest::insertThatDoesNotFit() {
    Sequencer sequencer;
    SequenceDocument document(sequencer);
    // A new sequencer has one step, so 1 + 1023 fills the table to exactly 1024 steps.
    QVERIFY(document.insertSteps(1, std::vector<StepTable::Step>(1023)));
    QCOMPARE(sequencer.stepCount(), 1024);
    // One step more is refused: false comes back, the steps stay as they are and, as the count
    // below shows, no command is made.
    QVERIFY(!document.insertSteps(1, {StepTable::Step{}}));
    QCOMPARE(sequencer.stepCount(), 1024);
    QCOMPARE(document.undoStack().count(), 1);
}

QTEST_GUILESS_MAIN(SequenceDocumentTest)
#include "tst_sequence_document.moc"
