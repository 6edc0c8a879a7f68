// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Every edit of the step table as the sequencer makes it, without a window: what it leaves in
// the table, and that the edit it returns takes the change back exactly and makes it again.
#include "StepsOfValues.h"
#include "TableInvariants.h"
#include "core/Sequencer.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The edits a row of the test table can ask for. The function edit() turns each of them into one
// call on the sequencer, so the same test body checks them all.
enum class Op { Append, RemoveLast, Paint, Insert, Delete, Paste, Load };

// Steps are numbered from 1, so the loop runs up to and including stepCount(). The length of the
// list therefore checks the number of steps as well as their values.
QList<int> valuesOf(const Sequencer& sequencer) {
    QList<int> values;
    for (qint32 step = 1; step <= sequencer.stepCount(); ++step)
        values << sequencer.stepValue(step);
    return values;
}

// Every cell, labels included.
QStringList cellsOf(const StepTable& table) {
    // The size is fixed by the table, not by the steps in use, so a cell left behind past the last
    // step makes two lists differ.
    QStringList cells;
    for (int row = 0; row < StepTable::RowCount; ++row)
        for (int col = 0; col < StepTable::ColumnCount; ++col)
            cells << table.cell(col, row);
    return cells;
}

// Values wrap at 0x400 to stay within ten channels: counting(1, 1024) gives 1 to 1023 and then 0.
QList<int> counting(int from, int count) {
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << (from + i) % 0x400;
    return values;
}

// Both ends are included: range(1, 6) gives six rows.
QList<int> range(int first, int last) {
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows << row;
    return rows;
}

// The braces pick the vector's constructor from two iterators, since iterators do not convert to
// qint32.
std::vector<qint32> rowsOf(const QList<int>& rows) {
    return {rows.begin(), rows.end()};
}

// Makes one edit and hands back what the sequencer returned. What "given" means depends on the
// operation, and arguments the operation has no use for are ignored.
TableEdit edit(Sequencer& sequencer, Op op, int row, int col, const QList<int>& given) {
    switch (op) {
    case Op::Append:
        return sequencer.appendStep();
    case Op::RemoveLast:
        return sequencer.removeLastStep();
    case Op::Paint:
        // The column comes first here, though the data rows give the row first. Only the first
        // given value counts, and value(0) yields 0 for an empty list.
        return sequencer.paintCell(col, row, QString::number(given.value(0)));
    case Op::Insert:
        return sequencer.insertSteps(row, {StepTable::Step{}});
    case Op::Delete:
        return sequencer.deleteSteps(rowsOf(given));
    case Op::Paste:
        return sequencer.insertSteps(row, stepsOfValues(given));
    case Op::Load:
        return sequencer.load(stepsOfValues(given));
    }
    // Reached only by a value outside the enumeration. Without a default label, a compiler can
    // still warn when a new operation has no case.
    return {};
}

} // namespace

// One data-driven test covers single edits. The others cover what a single edit cannot show:
// several edits gathered into one, the signals sent, and reading steps without changing them.
class SequencerEditingTest : public QObject {
    Q_OBJECT
private slots:
    void editTakenBackAndMadeAgain_data();
    void editTakenBackAndMadeAgain();
    void strokeTakenBackAsOne();
    void paintShowsOnlyItsCell();
    void stepsOfRowsForCopying();
};

// "before" and "after" hold one value per step, so a row states the whole expected table. Row and
// column are 0 where the operation does not read them.
void SequencerEditingTest::editTakenBackAndMadeAgain_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // The painted value, the rows deleted, or the steps pasted or loaded.
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<QList<int>>("after");

    const QList<int> three{0x001, 0x002, 0x003};
    const QList<int> six{0x001, 0x002, 0x003, 0x004, 0x005, 0x006};
    // As many steps as the table takes: the rows below expect a full table to refuse one more.
    const QList<int> full = counting(1, 1024);

    // The existing steps have all ten channels on, so a new step that copied its neighbour would
    // show.
    QTest::newRow("append: a step of zeros") << QList<int>{0x3FF, 0x3FF} << Op::Append << 0 << 0
                                             << QList<int>{} << QList<int>{0x3FF, 0x3FF, 0};
    QTest::newRow("append at 1024: nothing, the last step keeps its states")
        << full << Op::Append << 0 << 0 << QList<int>{} << full;
    QTest::newRow("remove last") << three << Op::RemoveLast << 0 << 0 << QList<int>{}
                                 << QList<int>{0x001, 0x002};
    // The table keeps at least one step, so removing the last one clears it instead. That is a
    // change to take back, unlike the next row, where the step is zeros already.
    QTest::newRow("remove the only step: turned to zeros")
        << QList<int>{0x2A5} << Op::RemoveLast << 0 << 0 << QList<int>{} << QList<int>{0};
    QTest::newRow("remove the only step, already zeros: nothing")
        << QList<int>{0} << Op::RemoveLast << 0 << 0 << QList<int>{} << QList<int>{0};

    // Column c holds bit 10 - c, so column 1 is bit 9: 0x002 with 0x200 added gives 0x202.
    QTest::newRow("paint Voie 10 of step 2")
        << three << Op::Paint << 2 << 1 << QList<int>{1} << QList<int>{0x001, 0x202, 0x003};
    // Column 10 is bit 0, so 0x003 becomes 0x002.
    QTest::newRow("paint Voie 1 of step 3 to 0")
        << three << Op::Paint << 3 << 10 << QList<int>{0} << QList<int>{0x001, 0x002, 0x002};
    QTest::newRow("paint a cell with its own value: nothing")
        << three << Op::Paint << 1 << 10 << QList<int>{1} << three;
    // Painting does not add steps: row 4 is outside a table of three.
    QTest::newRow("paint past the last step: nothing")
        << three << Op::Paint << 4 << 1 << QList<int>{1} << three;

    QTest::newRow("insert before step 1")
        << three << Op::Insert << 1 << 0 << QList<int>{} << QList<int>{0, 0x001, 0x002, 0x003};
    QTest::newRow("insert in the middle")
        << three << Op::Insert << 2 << 0 << QList<int>{} << QList<int>{0x001, 0, 0x002, 0x003};
    // One past the last step is a valid place to insert, and means the end.
    QTest::newRow("insert on the row after the last step")
        << three << Op::Insert << 4 << 0 << QList<int>{} << QList<int>{0x001, 0x002, 0x003, 0};
    // A row further down is brought back to that same place, so no gap opens between steps.
    QTest::newRow("insert on a row far past the last step: after it")
        << three << Op::Insert << 500 << 0 << QList<int>{} << QList<int>{0x001, 0x002, 0x003, 0};
    QTest::newRow("insert at 1024: nothing")
        << full << Op::Insert << 5 << 0 << QList<int>{} << full;

    QTest::newRow("delete a middle step") << six << Op::Delete << 0 << 0 << QList<int>{3}
                                          << QList<int>{0x001, 0x002, 0x004, 0x005, 0x006};
    QTest::newRow("delete a run") << six << Op::Delete << 0 << 0 << QList<int>{2, 3, 4}
                                  << QList<int>{0x001, 0x005, 0x006};
    // The rows are numbers from before the edit, and a repeated one counts once. Deleting 5, 1, 3
    // and 5 one after another, with the steps renumbered each time, would take the wrong ones.
    QTest::newRow("delete scattered steps, in any order, some twice")
        << six << Op::Delete << 0 << 0 << QList<int>{5, 1, 3, 5} << QList<int>{0x002, 0x004, 0x006};
    QTest::newRow("delete the last step")
        << six << Op::Delete << 0 << 0 << QList<int>{6} << six.first(5);
    QTest::newRow("delete every step: one step of zeros stays")
        << six << Op::Delete << 0 << 0 << range(1, 6) << QList<int>{0};
    QTest::newRow("delete the only step: turned to zeros")
        << QList<int>{0x155} << Op::Delete << 0 << 0 << QList<int>{1} << QList<int>{0};
    QTest::newRow("delete rows past the last step: nothing")
        << three << Op::Delete << 0 << 0 << QList<int>{4, 9} << three;
    QTest::newRow("delete all 1024 steps")
        << full << Op::Delete << 0 << 0 << range(1, 1024) << QList<int>{0};

    QTest::newRow("paste before step 2") << three << Op::Paste << 2 << 0 << QList<int>{0x3FF, 0x200}
                                         << QList<int>{0x001, 0x3FF, 0x200, 0x002, 0x003};
    QTest::newRow("paste after the last step") << three << Op::Paste << 4 << 0 << QList<int>{0x3FF}
                                               << QList<int>{0x001, 0x002, 0x003, 0x3FF};
    // One step and 1023 pasted make 1024, which still fits.
    QTest::newRow("paste up to exactly 1024 steps")
        << QList<int>{0x001} << Op::Paste << 1 << 0 << counting(2, 1023)
        << counting(2, 1023) + QList<int>{0x001};
    // Two steps and 1023 pasted would make 1025. The paste is refused whole, not cut down to the
    // room left.
    QTest::newRow("paste that would pass 1024 steps: nothing")
        << QList<int>{0x001, 0x002} << Op::Paste << 1 << 0 << counting(2, 1023)
        << QList<int>{0x001, 0x002};

    // Going from six steps to one, rows 2 to 6 must be emptied, and must come back when the load
    // is undone.
    QTest::newRow("load fewer steps")
        << six << Op::Load << 0 << 0 << QList<int>{0x0F0} << QList<int>{0x0F0};
    QTest::newRow("load more steps") << three << Op::Load << 0 << 0 << full << full;
    QTest::newRow("load the same steps: nothing") << three << Op::Load << 0 << 0 << three << three;
}

void SequencerEditingTest::editTakenBackAndMadeAgain() {
    QFETCH(QList<int>, before);
    QFETCH(Op, op);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QList<int>, given);
    QFETCH(QList<int>, after);

    Sequencer sequencer;
    // The starting table is itself loaded, but its edit is dropped: only the edit under test is
    // taken back.
    sequencer.load(stepsOfValues(before));
    const QStringList cellsBefore = cellsOf(sequencer.table());

    const TableEdit made = edit(sequencer, op, row, col, given);
    QCOMPARE(valuesOf(sequencer), after);
    verifyInvariants(sequencer.table(), sequencer.stepCount());
    verifyHeadings(sequencer.table());
    // An edit that changed nothing has nothing to take back.
    QCOMPARE(made.isEmpty(), cellsOf(sequencer.table()) == cellsBefore);
    const QStringList cellsAfter = cellsOf(sequencer.table());

    // Undoing is compared cell by cell, so labels must come back too, not just step values.
    sequencer.apply(made.reversed());
    QCOMPARE(valuesOf(sequencer), before);
    QCOMPARE(cellsOf(sequencer.table()), cellsBefore);

    // The same edit is applied a second time, now on the restored table, and must lead to the same
    // cells as the first time.
    sequencer.apply(made);
    QCOMPARE(cellsOf(sequencer.table()), cellsAfter);
}

// The cells a drag passes over, one edit each, gathered into the stroke's one edit.
void SequencerEditingTest::strokeTakenBackAsOne() {
    Sequencer sequencer;
    // The middle step is full already, so the stroke also crosses a cell that painting 1 does not
    // change.
    sequencer.load(stepsOfValues({0x000, 0x3FF, 0x000}));
    const QStringList cellsBefore = cellsOf(sequencer.table());
    TableEdit stroke;
    const QString one = QStringLiteral("1");
    for (const auto& [col, row] :
         QList<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 3}})
        stroke.add(sequencer.paintCell(col, row, one));
    // This cell went from 0 to 1 and now goes back to 0. Were the stroke undone in the order it
    // was made, this edit's old value 1 would be put back last and stay.
    stroke.add(sequencer.paintCell(2, 1, QStringLiteral("0"))); // passed over again, painted 0
    // Step 1 keeps only column 1, 0x200. Step 3 has columns 2 and 3, 0x100 + 0x080 = 0x180.
    QCOMPARE(valuesOf(sequencer), (QList<int>{0x200, 0x3FF, 0x180}));
    const QStringList cellsAfter = cellsOf(sequencer.table());

    sequencer.apply(stroke.reversed());
    QCOMPARE(cellsOf(sequencer.table()), cellsBefore);
    sequencer.apply(stroke);
    QCOMPARE(cellsOf(sequencer.table()), cellsAfter);
}

// A cell painted, or taken back, is shown again alone; steps that move show the whole table.
void SequencerEditingTest::paintShowsOnlyItsCell() {
    Sequencer sequencer;
    sequencer.load(stepsOfValues({0x000, 0x000}));
    // The spies are set up after the load, so its signals are not counted.
    QSignalSpy cell(&sequencer, &Sequencer::cellChanged);
    QSignalSpy table(&sequencer, &Sequencer::tableChanged);
    const TableEdit painted = sequencer.paintCell(4, 2, QStringLiteral("1"));
    sequencer.apply(painted.reversed());
    // One signal for the painting and one for taking it back.
    QCOMPARE(cell.count(), 2);
    QCOMPARE(cell.first(), (QList<QVariant>{4, 2}));
    QCOMPARE(table.count(), 0);

    sequencer.insertSteps(1, {StepTable::Step{}});
    QCOMPARE(table.count(), 1);
    // Still the two from before: the insertion reported no single cells.
    QCOMPARE(cell.count(), 2);
}

void SequencerEditingTest::stepsOfRowsForCopying() {
    Sequencer sequencer;
    sequencer.load(stepsOfValues({0x001, 0x002, 0x003}));
    // Steps come back in the order asked for, not in table order, and row 7 is skipped because
    // there are three steps.
    QCOMPARE(sequencer.steps({3, 1, 7}), stepsOfValues({0x003, 0x001}));
    QVERIFY(sequencer.steps({}).empty());
}

// The sequencer needs no widgets, so this main creates an application object without a display.
QTEST_GUILESS_MAIN(SequencerEditingTest)
#include "tst_sequencer_editing.moc"
