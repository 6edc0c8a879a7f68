// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The table's edits as commands of the undo stack, without a window: one command per edit, each
// taken back and made again, and the unsaved state that follows the stack's clean state.
#include "StepsOfValues.h"
#include "core/Sequencer.h"
#include "ui/SequenceEditor.h"

#include <QSignalSpy>
#include <QTest>

namespace {

enum class Op { Append, RemoveLast, Insert, Delete, Paste, Load, Stroke, Keys };

QList<int> valuesOf(const Sequencer& sequencer) {
    QList<int> values;
    for (qint32 step = 1; step <= sequencer.stepCount(); ++step)
        values << sequencer.stepValue(step);
    return values;
}

const QString One = QStringLiteral("1");

// Voie 10, 9 and 8 of step 1 painted "1".
void paintThreeCells(SequenceEditor& editor, bool oneStroke) {
    for (int col = 1; col <= 3; ++col) {
        if (!oneStroke || col == 1)
            editor.startStroke();
        editor.paintCell(col, 1, One);
    }
}

void edit(SequenceEditor& editor, Op op) {
    switch (op) {
    case Op::Append:
        return editor.appendStep();
    case Op::RemoveLast:
        return editor.removeLastStep();
    case Op::Insert:
        editor.insertSteps(2, {StepTable::Step{}});
        return;
    case Op::Delete:
        return editor.deleteSteps({1, 3});
    case Op::Paste:
        editor.insertSteps(1, stepsOfValues({0x3FF, 0x155}));
        return;
    case Op::Load:
        return editor.loaded(stepsOfValues({0x0F0}), QStringLiteral("/tmp/dossier/autre.txt"));
    case Op::Stroke:
        return paintThreeCells(editor, true);
    case Op::Keys:
        return paintThreeCells(editor, false);
    }
}

} // namespace

class SequenceEditorTest : public QObject {
    Q_OBJECT
private slots:
    void commandsTakenBackAndMadeAgain_data();
    void commandsTakenBackAndMadeAgain();
    void editsThatChangeNothingMakeNoCommand();
    void unsavedFollowsTheSavedPoint();
    void loadTakenBack();
    void insertThatDoesNotFit();
};

void SequenceEditorTest::commandsTakenBackAndMadeAgain_data() {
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

void SequenceEditorTest::commandsTakenBackAndMadeAgain() {
    QFETCH(Op, op);
    QFETCH(int, commands);
    QFETCH(QList<int>, after);
    Sequencer sequencer;
    SequenceEditor editor(sequencer);
    editor.loaded(stepsOfValues({0x001, 0x002, 0x003}), QStringLiteral("seq.txt"));
    QUndoStack& stack = editor.undoStack();
    const int start = stack.count();
    QVERIFY(!editor.hasUnsavedChanges());

    edit(editor, op);
    QCOMPARE(stack.count() - start, commands);
    QCOMPARE(valuesOf(sequencer), after);
    QCOMPARE(editor.hasUnsavedChanges(), op != Op::Load);

    for (int i = 0; i < commands; ++i)
        stack.undo();
    QCOMPARE(valuesOf(sequencer), (QList<int>{0x001, 0x002, 0x003}));
    // Back to the table as it was loaded: nothing to save, unless a load was taken back.
    QCOMPARE(editor.hasUnsavedChanges(), op == Op::Load);

    for (int i = 0; i < commands; ++i)
        stack.redo();
    QCOMPARE(valuesOf(sequencer), after);
}

void SequenceEditorTest::editsThatChangeNothingMakeNoCommand() {
    Sequencer sequencer;
    SequenceEditor editor(sequencer);
    editor.startStroke();
    editor.paintCell(1, 1, QStringLiteral("0")); // already "0"
    editor.paintCell(1, 2, One);                 // past the last step
    editor.removeLastStep();                     // the only step is zeros already
    editor.deleteSteps({5});
    QCOMPARE(editor.undoStack().count(), 0);
    QVERIFY(!editor.hasUnsavedChanges());
}

void SequenceEditorTest::unsavedFollowsTheSavedPoint() {
    Sequencer sequencer;
    SequenceEditor editor(sequencer);
    QSignalSpy unsaved(&editor, &SequenceEditor::unsavedChangesChanged);
    QSignalSpy named(&editor, &SequenceEditor::fileNameChanged);
    QUndoStack& stack = editor.undoStack();

    editor.appendStep();
    QVERIFY(editor.hasUnsavedChanges());
    editor.saved(QStringLiteral("/home/user/séquences/essai.txt"));
    QVERIFY(!editor.hasUnsavedChanges());
    QCOMPARE(editor.fileName(), QStringLiteral("essai.txt"));
    editor.appendStep();
    QVERIFY(editor.hasUnsavedChanges());
    stack.undo();
    QVERIFY(!editor.hasUnsavedChanges()); // back to what was saved
    stack.undo();
    QVERIFY(editor.hasUnsavedChanges()); // before it
    stack.redo();
    QVERIFY(!editor.hasUnsavedChanges());
    QCOMPARE(unsaved.count(), 6);
    QCOMPARE(named.count(), 1);
}

// A load taken back gives the table and the name before it; the table differs from the file
// last loaded.
void SequenceEditorTest::loadTakenBack() {
    Sequencer sequencer;
    SequenceEditor editor(sequencer);
    editor.loaded(stepsOfValues({0x001}), QStringLiteral("un.txt"));
    editor.loaded(stepsOfValues({0x002, 0x003}), QStringLiteral("deux.txt"));
    QCOMPARE(editor.undoStack().count(), 2);
    editor.undoStack().undo();
    QCOMPARE(valuesOf(sequencer), QList<int>{0x001});
    QVERIFY(editor.hasUnsavedChanges());
    QCOMPARE(editor.fileName(), QStringLiteral("un.txt"));
    // The same steps loaded again: nothing to take back, and saved.
    editor.undoStack().redo();
    editor.loaded(stepsOfValues({0x002, 0x003}), QStringLiteral("deux.txt"));
    QCOMPARE(editor.undoStack().count(), 2);
    QVERIFY(!editor.hasUnsavedChanges());
}

void SequenceEditorTest::insertThatDoesNotFit() {
    Sequencer sequencer;
    SequenceEditor editor(sequencer);
    QVERIFY(editor.insertSteps(1, std::vector<StepTable::Step>(1023)));
    QCOMPARE(sequencer.stepCount(), 1024);
    QVERIFY(!editor.insertSteps(1, {StepTable::Step{}}));
    QCOMPARE(sequencer.stepCount(), 1024);
    QCOMPARE(editor.undoStack().count(), 1);
}

QTEST_GUILESS_MAIN(SequenceEditorTest)
#include "tst_sequence_editor.moc"
