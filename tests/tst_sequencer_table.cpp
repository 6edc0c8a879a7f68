// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormUnderTest.h"
#include "SequencerWindow.h"
#include "core/StepTable.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// The texts of a step's cell, off and on. A row that is not a step holds empty strings instead, so
// Zero also tells a step from an unused row.
const QString Zero = QStringLiteral("0");
const QString One = QStringLiteral("1");

// Columns and rows are numbered as the grid shows them, with the heading row and the label column
// as 0, while the model counts its cells from 0: cell (4, 1) is index(0, 3). The point is in
// viewport coordinates and moves when the grid scrolls, so it must be asked for again after
// scrolling.
QPoint cellCentre(StepGrid* grid, int col, int row) {
    return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
}

// Clicks on the viewport, not on the grid, because that is the widget whose coordinates
// cellCentre() gives.
void press(StepGrid* grid, int col, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, col, row));
}

// Starts at column 1 to leave out the row's label, which gives the ten texts the tests compare
// with.
QStringList rowTexts(const StepGrid* grid, int row) {
    QStringList texts;
    for (int col = 1; col < StepTable::ColumnCount; ++col)
        texts << grid->cell(col, row);
    return texts;
}

// Takes the heading row with its corner, then the label column from row 1, so that the corner is
// not listed twice.
QStringList fixedTexts(const StepGrid* grid) {
    QStringList texts;
    for (int col = 0; col < StepTable::ColumnCount; ++col)
        texts << grid->cell(col, 0);
    for (int row = 1; row < StepTable::RowCount; ++row)
        texts << grid->cell(0, row);
    return texts;
}

QStringList repeated(const QString& text, int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << text;
    return texts;
}

// The first row whose cells are cut by the bottom of the grid's view.
int firstPartialRow(StepGrid* grid) {
    // rowAt() counts from 0 and the grid's rows from 1, hence the + 1: index 9 under the last
    // pixel is row 10, and row 9 is then the last whole one. With no row there, rowAt() gives -1
    // and the result is 0.
    return grid->rowAt(grid->viewport()->height() - 1) + 1;
}

} // namespace

// Each test opens a window of its own and drives it with mouse, key and button events, then reads
// the cells back. The tests rely on the state at opening: one step whose ten cells are 0, no step
// in row 2, and 1 as the value being painted. ButtonChoix0 and ButtonChoix1 choose the painted
// value and ButtonNouveauPas adds a step.
class TestSequencerTable : public QObject {
    Q_OBJECT
private slots:
    void pressPaintsTheCell() {
        auto form = openSequencerWindow();
        // QVERIFY leaves the test function on failure, so a null form is not dereferenced below.
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        press(grid, 4, 1);
        QCOMPARE(grid->cell(4, 1), One);
        // One painted cell in the whole row: the press did not spill onto its neighbours.
        QCOMPARE(rowTexts(grid, 1).count(One), 1);
        QCOMPARE(grid->currentCol(), 4);
        QCOMPARE(grid->currentRow(), 1);
    }

    void pressOnTheCurrentCellPaintsIt() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        press(grid, 3, 1);
        QCOMPARE(grid->cell(3, 1), One);
        // The second press lands on a cell that is already current, so no change of current cell
        // comes with it. Painting 0 over the 1 shows that the press alone is enough.
        form->ButtonChoix0->click();
        press(grid, 3, 1);
        QCOMPARE(grid->cell(3, 1), Zero);
        form->ButtonChoix1->click();
        // The cell holds 0 here, so a 1 proves that a double click paints too.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 3, 1));
        QCOMPARE(grid->cell(3, 1), One);
    }

    void rowAfterTheLastStepIsNotPainted() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        // The window opens with one step, so row 2 is a row without a step. The press still moves
        // the current cell there, but its texts stay empty and row 1 is untouched.
        press(grid, 2, 2);
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(rowTexts(grid, 2), repeated(QString(), 10));
        QCOMPARE(rowTexts(grid, 1), repeated(Zero, 10));
    }

    void dragPaintsEveryCellPassedOver() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        // Makes row 2 a step, without which the drag would paint nothing there.
        form->ButtonNouveauPas->click();
        QWidget* cells = grid->viewport();
        QTest::mousePress(cells, Qt::LeftButton, {}, cellCentre(grid, 2, 2));
        // One move event per column, with the button held since the press on column 2, so the
        // pointer visits columns 3 to 6 in turn.
        for (int col = 3; col <= 6; ++col)
            QTest::mouseMove(cells, cellCentre(grid, col, 2));
        QTest::mouseRelease(cells, Qt::LeftButton, {}, cellCentre(grid, 6, 2));
        QTest::mouseMove(cells, cellCentre(grid, 9, 2)); // button up: no more painting

        // Columns 2 to 6 are painted. Had the move after the release counted, column 9 would hold
        // 1 and the current column would not be 6.
        QCOMPARE(rowTexts(grid, 2),
                 QStringList({"0", "1", "1", "1", "1", "1", "0", "0", "0", "0"}));
        QCOMPARE(rowTexts(grid, 1), repeated(Zero, 10));
        QCOMPARE(grid->currentCol(), 6);
    }

    void keysPaintTheCellMovedTo() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        press(grid, 1, 1);
        // Cell (1, 1) holds 1 and the value to paint is now 0, so a wrong repaint by the keys
        // below would show.
        form->ButtonChoix0->click();

        // Against the edges: the current cell cannot move, nothing is painted.
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Left);
        QTest::keyClick(grid, Qt::Key_Home);
        QCOMPARE(grid->cell(1, 1), One);

        form->ButtonChoix1->click();
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentCol(), 2);
        // End jumps from column 2 to column 10 and paints the cell it lands on. Columns 3 to 9 are
        // skipped and stay 0.
        QTest::keyClick(grid, Qt::Key_End);
        QCOMPARE(grid->currentCol(), 10);
        QCOMPARE(rowTexts(grid, 1),
                 QStringList({"1", "1", "0", "0", "0", "0", "0", "0", "0", "1"}));

        QTest::keyClick(grid, Qt::Key_Down); // onto a row that is not a step
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(grid->cell(10, 2), QString());
        QTest::keyClick(grid, Qt::Key_A); // not a moving key
        QCOMPARE(grid->currentRow(), 2);
    }

    void headingsAndLabelsNeverChange() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        // Taken before the first event, to be compared with the same texts after all of them.
        const QStringList fixed = fixedTexts(grid);
        QHeaderView* headings = grid->horizontalHeader();
        QHeaderView* labels = grid->verticalHeader();
        QTest::mouseClick(headings->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseClick(labels->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        // A drag inside the label column, from x 20 to x 80, could be taken for a selection of the
        // row. Row 1 must still be all 0 afterwards.
        QTest::mousePress(labels->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(labels->viewport(), QPoint(80, 10));
        QTest::mouseRelease(labels->viewport(), Qt::LeftButton, {}, QPoint(80, 10));
        QCOMPARE(rowTexts(grid, 1), repeated(Zero, 10));

        // A drag held over the label column walks the current cell to column 1 and stops.
        QWidget* cells = grid->viewport();
        QTest::mousePress(cells, Qt::LeftButton, {}, cellCentre(grid, 3, 1));
        // A single move to the left of the cells. Nothing moves the pointer after it, so the walk
        // from column 3 to column 1 has to go on by itself while the button is held.
        QTest::mouseMove(cells, QPoint(-20, cellCentre(grid, 3, 1).y()));
        QTRY_COMPARE(grid->currentCol(), 1);
        // Leaves time for three more turns of the drag's timer, enough to show a current cell that
        // goes past column 1 or a label that gets painted.
        QTest::qWait(3 * StepGrid::DragScrollIntervalMs);
        QTest::mouseRelease(cells, Qt::LeftButton, {}, QPoint(-20, 10));
        QCOMPARE(grid->currentCol(), 1);
        QCOMPARE(rowTexts(grid, 1),
                 QStringList({"1", "1", "1", "0", "0", "0", "0", "0", "0", "0"}));
        QCOMPARE(fixedTexts(grid), fixed);
    }

    void heldBeyondTheLastVisibleRowScrolls() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        // Twenty-nine new steps and the one present at opening make rows 1 to 30 steps.
        for (int i = 0; i < 29; ++i)
            form->ButtonNouveauPas->click();
        grid->scrollToRow(1); // each new step was scrolled into view
        const int partial = firstPartialRow(grid);
        // The bounds keep partial - 1 a real row to press on and partial + 3 at 22 or less, well
        // inside the 30 steps.
        QVERIFY(partial > 2 && partial < 20);

        QWidget* cells = grid->viewport();
        QTest::mousePress(cells, Qt::LeftButton, {}, cellCentre(grid, 5, partial - 1));
        // Thirty pixels below the cells, in column 5. This is the one move of the drag, so the
        // rows reached after it come from scrolling.
        QTest::mouseMove(cells, QPoint(cellCentre(grid, 5, 1).x(), cells->height() + 30));
        QTRY_VERIFY(grid->currentRow() >= partial + 3);
        QTest::mouseRelease(cells, Qt::LeftButton, {}, QPoint(10, cells->height() + 30));
        const int last = grid->currentRow();
        // Once the button is up, three intervals must pass without the current row moving.
        QTest::qWait(3 * StepGrid::DragScrollIntervalMs);
        QCOMPARE(grid->currentRow(), last);

        const int scrolled = grid->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // The row reached has been scrolled wholly into view, not left cut at the bottom.
        QVERIFY(grid->visualRect(grid->currentIndex()).bottom() < cells->height());
        // No row may be skipped on the way. With partial 10 and last 13, rows 9 to 13 hold 1 and
        // the others 0.
        for (int row = 1; row <= 30; ++row)
            QCOMPARE(grid->cell(5, row), row >= partial - 1 && row <= last ? One : Zero);

        // Held over the heading row, it walks back up, scrolling the other way.
        const int top = grid->rowAt(0) + 1;
        QTest::mousePress(cells, Qt::LeftButton, {}, cellCentre(grid, 6, top));
        QTest::mouseMove(cells, QPoint(cellCentre(grid, 6, top).x(), -10));
        QTRY_VERIFY(grid->currentRow() <= top - 3);
        QTest::mouseRelease(cells, Qt::LeftButton, {}, QPoint(10, -10));
        QVERIFY(grid->verticalScrollBar()->value() < scrolled);
        // Going up, the painted range runs from the row reached to the row pressed: from 8 down to
        // 5, rows 5 to 8 hold 1.
        for (int row = 1; row <= 30; ++row)
            QCOMPARE(grid->cell(6, row), row >= grid->currentRow() && row <= top ? One : Zero);
    }

    // A press on the half-shown row scrolls it into view, which leaves the pointer below the last
    // whole row: the held press goes on scrolling without any move.
    void heldStillBelowTheLastVisibleRowScrolls() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        for (int i = 0; i < 29; ++i)
            form->ButtonNouveauPas->click();
        grid->scrollToRow(1); // each new step was scrolled into view
        const int partial = firstPartialRow(grid);
        QWidget* cells = grid->viewport();
        // Three pixels above the bottom edge: still inside the view, but on the cut row, as the
        // next check confirms.
        const QPoint held(cellCentre(grid, 5, 1).x(), cells->height() - 3);
        QCOMPARE(grid->rowAt(held.y()) + 1, partial);

        QTest::mousePress(cells, Qt::LeftButton, {}, held);
        QTRY_VERIFY(grid->currentRow() >= partial + 3);
        QTest::mouseRelease(cells, Qt::LeftButton, {}, held);
        const int last = grid->currentRow();
        QTest::qWait(3 * StepGrid::DragScrollIntervalMs);
        QCOMPARE(grid->currentRow(), last);
        // The range starts at partial itself, since the press was on the cut row: with partial 10
        // and last 13, rows 10 to 13 hold 1.
        for (int row = 1; row <= 30; ++row)
            QCOMPARE(grid->cell(5, row), row >= partial && row <= last ? One : Zero);
    }

    // The paint buttons are locked by a playback, and painting with them.
    void lockedPaintButtonsStopPainting_data() {
        QTest::addColumn<bool>("halted");
        QTest::newRow("continuous play") << false;
        QTest::newRow("halted play") << true;
    }

    void lockedPaintButtonsStopPainting() {
        QFETCH(bool, halted);
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        // Starting the play is what disables the two paint buttons. Halting it must leave them
        // disabled, so both data rows share the checks below.
        form->Sequencer1->startContinuous();
        if (halted)
            form->Sequencer1->halt();
        // The closed port locked the panel again with the playback; it takes input as before.
        form->GroupBoxSequenceur->setEnabled(true);
        QVERIFY(!form->ButtonChoix0->isEnabled());
        QVERIFY(!form->ButtonChoix1->isEnabled());
        // The press and the key still move the current cell, to column 5 and then 6, while row 1
        // stays all 0: moving goes on without painting.
        press(grid, 5, 1);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentCol(), 6);
        QCOMPARE(rowTexts(grid, 1), repeated(Zero, 10));
        form->Sequencer1->stop();
    }

    void newAndRemoveStepButtons() {
        auto form = openSequencerWindow();
        QVERIFY(form);
        StepGrid* grid = form->StringGrid1;
        for (int i = 0; i < 4; ++i)
            form->ButtonNouveauPas->click();
        QCOMPARE(form->Sequencer1->stepCount(), 5);
        // Paints a 1 in step 5, so that the row added again later can be told from the old one.
        press(grid, 1, 5);

        form->ButtonSupprimerpas->click();
        QCOMPARE(form->Sequencer1->stepCount(), 4);
        QCOMPARE(rowTexts(grid, 5), repeated(QString(), 10));
        const QAbstractItemModel* model = grid->model();
        // Sections count from 0, so section 4 is row 5. The ">>" mark has left it with its step
        // and now stands on row 4.
        QCOMPARE(model->headerData(4, Qt::Vertical).toString(), QStringLiteral("5"));
        QCOMPARE(model->headerData(3, Qt::Vertical).toString(), QStringLiteral("4 >>"));

        form->ButtonNouveauPas->click();
        QCOMPARE(form->Sequencer1->stepCount(), 5);
        // The new step 5 is blank: the 1 painted before the removal has not come back.
        QCOMPARE(rowTexts(grid, 5), repeated(Zero, 10));
        QCOMPARE(model->headerData(4, Qt::Vertical).toString(), QStringLiteral("5 >>"));

        // Five clicks for five steps, but the last step cannot be removed: four go and one stays.
        for (int i = 0; i < 5; ++i)
            form->ButtonSupprimerpas->click();
        QCOMPARE(form->Sequencer1->stepCount(), 1);
        QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1 >>"));
        QCOMPARE(model->data(model->index(0, 0)).toString(), Zero);
    }
};

// The widgets need the QApplication this main creates. The moc file is included after it because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSequencerTable)
#include "tst_sequencer_table.moc"
