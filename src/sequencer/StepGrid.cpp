#include "sequencer/StepGrid.h"

#include "app/FormLook.h"
#include "sequencer/StepGridModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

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

StepGrid::StepGrid(QWidget* parent) : QTableView(parent), model_(new StepGridModel(this)) {
    setHorizontalHeader(new FixedCellsHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedCellsHeader(Qt::Vertical, this));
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
    return current.isValid() ? current.column() + 1 : 0;
}

int StepGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}
