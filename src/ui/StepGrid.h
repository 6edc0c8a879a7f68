// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTableView>
#include <QTimer>

#include <vector>

class QAbstractButton;
struct BoardProfile;
struct SequenceFault;
class Sequencer;
class StepGridModel;

// The step grid: 11 columns and 1025 rows addressed (col, row) as the table is, with row 0 and
// column 0 fixed (headings and row labels). Cells are not typed into; selecting a cell raises
// selectCell before it becomes the current cell. A cell is selected by a press of the left
// button (also on the current cell), by dragging over it with the left button held, by the
// drag's scrolling when the pointer is held outside the fully visible cells, and by the keys
// that move the current cell. The fixed row and column never become current. A press on a row's
// label selects that whole step and paints nothing: Shift extends the selection to a range of
// steps, Ctrl adds a step to it.
// It shows the sequencer's table and edits nothing itself.
class StepGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int CellWidth = 56;
    static constexpr int CellHeight = 24;
    // While the left button is held outside the fully visible cells, the current cell moves
    // one cell towards the pointer at this interval.
    static constexpr int DragScrollIntervalMs = 60;

    StepGrid(const Sequencer& sequencer, QWidget* parent = nullptr);

    const QString& cell(int col, int row) const;

    // The current cell in the grid's own (col, row) coordinates, or 0 when there is none.
    int currentCol() const;
    int currentRow() const;
    // The steps whose labels are selected, in order; without any, the current cell's step.
    std::vector<qint32> selectedSteps() const;
    // Makes a cell of the row current, in the current column, without selecting it (nothing is
    // painted), and scrolls it into view.
    void setCurrentRow(int row);
    // Scrolls the row into view; the columns on show stay.
    void scrollToRow(int row);
    // Marks the step last put on the board (0: none) and scrolls it into view.
    void setPlayingStep(int row);
    // The channels' names on their headings, and the cells of the faults the profile finds.
    void showChannelNames(const BoardProfile& profile);
    void showFaults(const std::vector<SequenceFault>& faults, const BoardProfile& profile);
    // Why the cell is marked (one text per fault), empty when it is not.
    QStringList faultsAt(int col, int row) const;

signals:
    // A press on a cell or a key that moves the current cell: the cells selected until the next
    // one are one stroke.
    void strokeStarted();
    void selectCell(int col, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(QMouseEvent* event);
    // The step under a right-click becomes the selection the menu acts on, unless it is one of
    // the steps selected already.
    void pressForMenu(const QModelIndex& index);
    void selectAllSteps();
    // Raises selectCell for the cell, then makes it current and scrolls it into view.
    void select(const QModelIndex& index);
    void followPointer();
    void dragScrollStep();
    // The cells that are wholly on show, in viewport coordinates.
    QRect fullyVisibleCells() const;

    QTimer dragScroll_;
    bool dragging_ = false;
    QPoint pointer_;
    StepGridModel* model_;
    QAbstractButton* corner_ = nullptr;
};
