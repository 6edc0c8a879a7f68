/*
 * Shows a step table in a table view whose headers stand for the fixed row 0 and column 0, so the
 * view's own cells begin at (1, 1) of the table. Reads and writes of cells go through to the
 * model, which holds the table. Cell (0, 0) belongs to neither header: the view's corner button is
 * found in the constructor, and an event filter paints that cell's text over it.
 */
#include "sequencer/StepGrid.h"

#include "app/FormLook.h"
#include "sequencer/StepGridModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

StepGrid::StepGrid(QWidget* parent) : QTableView(parent), model_(new StepGridModel(this)) {
    setModel(model_);
    setFont(pixelFont(11, true));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);

    // Fixed section sizes keep start-up cheap: no header measures its 1024 labels.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setFont(pixelFont(11, true));
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    horizontalHeader()->setDefaultSectionSize(CellWidth);
    horizontalHeader()->setFixedHeight(CellHeight);
    verticalHeader()->setDefaultSectionSize(CellHeight);
    verticalHeader()->setFixedWidth(CellWidth);
    setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; padding-left: 2px;"
                                 " border: none; border-right: 1px solid #a0a0a0;"
                                 " border-bottom: 1px solid #a0a0a0; }")
                      .arg(aquaColour.name()));

    // The corner holds the heading of the label column.
    corner_ = findChild<QAbstractButton*>();
    // Everything that touches the corner checks for null, so the grid still works if the view has
    // no such button.
    if (corner_) {
        corner_->setEnabled(false);
        corner_->installEventFilter(this);
    }
}

bool StepGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QPainter painter(corner_);
        const QRect area = corner_->rect();
        painter.fillRect(area, aquaColour);
        painter.setPen(QColor(0xa0, 0xa0, 0xa0));
        painter.drawLine(area.topRight(), area.bottomRight());
        // The grey right and bottom lines and the 2 pixel indent repeat the header style sheet, so
        // the corner looks like one more header section.
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(pixelFont(11, true));
        painter.drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, cell(0, 0));
        // Returning true keeps the button from painting itself over this.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

const QString& StepGrid::cell(int col, int row) const {
    return model_->table().cell(col, row);
}

void StepGrid::setCell(int col, int row, const QString& text) {
    model_->setCell(col, row, text);
    if (col == 0 && row == 0 && corner_)
        corner_->update();
}

const StepTable& StepGrid::table() const {
    return model_->table();
}

void StepGrid::setTable(StepTable table) {
    model_->setTable(std::move(table));
}

int StepGrid::currentCol() const {
    const QModelIndex current = currentIndex();
    // The view counts from 0 without the fixed row and column: view column 0 is grid column 1,
    // which leaves 0 free for "none".
    return current.isValid() ? current.column() + 1 : 0;
}

int StepGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}
