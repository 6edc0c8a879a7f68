// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/StepGrid.h"

#include "core/StepTable.h"
#include "ui/FormLook.h"
#include "ui/StepGridModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

const QColor lineColour(0xa0, 0xa0, 0xa0);

// Paints a fixed cell: aqua, its lines on the right and bottom, its text in bold on the left.
void paintFixedCell(QPainter& painter, const QRect& area, const QString& text,
                    const QColor& textColour) {
    painter.fillRect(area, aquaColour);
    painter.setPen(lineColour);
    painter.drawLine(area.topRight(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.setPen(textColour);
    painter.drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The heading row and the label column, drawn as the grid's fixed cells. Painting them here is
// much cheaper at start-up than a style sheet on the grid.
class FixedCellsHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

    // The header's thickness is fixed, so its size hint only has to hold that thickness. The
    // toolkit's own measures the text of the first and last hundred sections each time the grid
    // lays itself out, a large share of the window's start-up with 1024 row labels.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->setFont(font());
        paintFixedCell(*painter, rect, model()->headerData(logicalIndex, orientation()).toString(),
                       palette().color(QPalette::WindowText));
        painter->restore();
    }
};

} // namespace

StepGrid::StepGrid(const Sequencer& sequencer, QWidget* parent)
    : QTableView(parent), model_(new StepGridModel(sequencer, this)) {
    setHorizontalHeader(new FixedCellsHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedCellsHeader(Qt::Vertical, this));
    setModel(model_);
    setFont(pixelFont(11, true));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Steps are selected by their labels, several at once; a cell is selected alone.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    // Selection follows the grid's own rules below: no drag auto-scroll of the item view, Tab
    // leaves the grid, typing does not search.
    setAutoScroll(false);
    setTabKeyNavigation(false);
    dragScroll_.setInterval(DragScrollIntervalMs);
    connect(&dragScroll_, &QTimer::timeout, this, &StepGrid::dragScrollStep);

    // Fixed section sizes keep start-up cheap: no header measures its 1024 labels.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setFont(pixelFont(11, true));
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    verticalHeader()->setSectionsClickable(true);
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            [this] { setFocus(Qt::MouseFocusReason); });
    horizontalHeader()->setDefaultSectionSize(CellWidth);
    horizontalHeader()->setFixedHeight(CellHeight);
    verticalHeader()->setDefaultSectionSize(CellHeight);
    verticalHeader()->setFixedWidth(CellWidth);

    // Like the grid it stands for, it starts with the first step cell current.
    selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect);

    // The corner holds the heading of the label column.
    corner_ = findChild<QAbstractButton*>();
    if (corner_) {
        corner_->setEnabled(false);
        corner_->installEventFilter(this);
    }
}

bool StepGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QPainter painter(corner_);
        painter.setFont(font());
        paintFixedCell(painter, corner_->rect(), cell(0, 0), palette().color(QPalette::WindowText));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

const QString& StepGrid::cell(int col, int row) const {
    return model_->table().cell(col, row);
}

int StepGrid::currentCol() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() + 1 : 0;
}

int StepGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void StepGrid::mousePressEvent(QMouseEvent* event) {
    press(event);
}

// The second press of a double click is a press like any other.
void StepGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    press(event);
}

void StepGrid::press(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::RightButton) {
        pressForMenu(indexAt(event->position().toPoint()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    dragging_ = true;
    pointer_ = event->position().toPoint();
    emit strokeStarted();
    select(index);
    // A press on a half-shown cell scrolls it into view, which can leave a still pointer beyond
    // the whole cells: the held press scrolls on from there, as a move would.
    if (!fullyVisibleCells().contains(pointer_))
        dragScroll_.start();
}

void StepGrid::pressForMenu(const QModelIndex& index) {
    if (!index.isValid())
        return;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const std::vector<qint32> selected = selectedSteps();
    if (std::find(selected.begin(), selected.end(), index.row() + 1) != selected.end())
        return;
    // Selected without painting: the menu's commands act on it, no paint stroke begins.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void StepGrid::selectAllSteps() {
    const int steps = model_->stepCount();
    const QItemSelection all(model_->index(0, 0),
                             model_->index(steps - 1, model_->columnCount() - 1));
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void StepGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!dragging_)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        dragging_ = false;
        dragScroll_.stop();
        return;
    }
    pointer_ = event->position().toPoint();
    followPointer();
}

void StepGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    dragScroll_.stop();
}

void StepGrid::followPointer() {
    if (!fullyVisibleCells().contains(pointer_)) {
        if (!dragScroll_.isActive())
            dragScroll_.start();
        return;
    }
    dragScroll_.stop();
    const QModelIndex index = indexAt(pointer_);
    if (index.isValid() && index != currentIndex())
        select(index);
}

void StepGrid::dragScrollStep() {
    const QRect cells = fullyVisibleCells();
    const int dx = pointer_.x() < cells.left() ? -1 : pointer_.x() > cells.right() ? 1 : 0;
    const int dy = pointer_.y() < cells.top() ? -1 : pointer_.y() > cells.bottom() ? 1 : 0;
    if (!dragging_ || (dx == 0 && dy == 0)) {
        dragScroll_.stop();
        return;
    }
    const QModelIndex current = currentIndex();
    const int column = std::clamp(current.column() + dx, 0, model_->columnCount() - 1);
    const int row = std::clamp(current.row() + dy, 0, model_->rowCount() - 1);
    const QModelIndex next = model_->index(row, column);
    if (next != current)
        select(next);
}

QRect StepGrid::fullyVisibleCells() const {
    const QSize size = viewport()->size();
    // The first and last column on show, less any that the viewport's edges cut.
    int firstColumn = columnAt(0);
    if (firstColumn >= 0 && columnViewportPosition(firstColumn) < 0)
        ++firstColumn;
    int lastColumn = columnAt(size.width() - 1);
    if (lastColumn < 0)
        lastColumn = model_->columnCount() - 1;
    else if (columnViewportPosition(lastColumn) + columnWidth(lastColumn) > size.width())
        --lastColumn;
    int firstRow = rowAt(0);
    if (firstRow >= 0 && rowViewportPosition(firstRow) < 0)
        ++firstRow;
    int lastRow = rowAt(size.height() - 1);
    if (lastRow < 0)
        lastRow = model_->rowCount() - 1;
    else if (rowViewportPosition(lastRow) + rowHeight(lastRow) > size.height())
        --lastRow;
    if (firstColumn < 0 || firstRow < 0 || lastColumn < firstColumn || lastRow < firstRow)
        return {};
    return QRect(QPoint(columnViewportPosition(firstColumn), rowViewportPosition(firstRow)),
                 QPoint(columnViewportPosition(lastColumn) + columnWidth(lastColumn) - 1,
                        rowViewportPosition(lastRow) + rowHeight(lastRow) - 1));
}

void StepGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        selectAllSteps();
        return;
    }
    std::optional<CursorAction> action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_Left:
        action = MoveLeft;
        break;
    case Qt::Key_Right:
        action = MoveRight;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
    const QModelIndex next = moveCursor(*action, event->modifiers());
    if (next.isValid() && next != currentIndex()) {
        emit strokeStarted();
        select(next);
    }
}

void StepGrid::select(const QModelIndex& index) {
    emit selectCell(index.column() + 1, index.row() + 1);
    // The cell alone, whatever keys are held: ranges are for the steps' labels.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

std::vector<qint32> StepGrid::selectedSteps() const {
    std::vector<qint32> steps;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        steps.push_back(index.row() + 1);
    std::sort(steps.begin(), steps.end());
    if (steps.empty() && currentIndex().isValid())
        steps.push_back(currentRow());
    return steps;
}

void StepGrid::setCurrentRow(int row) {
    const QModelIndex index = model_->index(row - 1, qMax(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void StepGrid::scrollToRow(int row) {
    scrollTo(model_->index(row - 1, qMax(columnAt(0), 0)));
}

void StepGrid::showChannelNames(const BoardProfile& profile) {
    model_->setChannelNames(profile);
}

void StepGrid::showFaults(const std::vector<SequenceFault>& faults, const BoardProfile& profile) {
    model_->setFaults(faults, profile);
}

QStringList StepGrid::faultsAt(int col, int row) const {
    return model_->faultsAt(col, row);
}

void StepGrid::setPlayingStep(int row) {
    model_->setPlayingRow(row);
    if (row > 0)
        scrollToRow(row);
}
