#include "ui/StepGridModel.h"

#include "core/Sequencer.h"

StepGridModel::StepGridModel(const Sequencer& sequencer, QObject* parent)
    : QAbstractTableModel(parent), sequencer_(sequencer) {
    connect(&sequencer, &Sequencer::cellChanged, this, &StepGridModel::showCell);
    connect(&sequencer, &Sequencer::tableChanged, this, &StepGridModel::showTable);
}

const StepTable& StepGridModel::table() const {
    return sequencer_.table();
}

void StepGridModel::showCell(int col, int row) {
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    else if (col == 0)
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else
        emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1), {Qt::DisplayRole});
}

void StepGridModel::showTable() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int StepGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : StepTable::RowCount - 1;
}

int StepGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : StepTable::ColumnCount - 1;
}

QVariant StepGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return table().cell(index.column() + 1, index.row() + 1);
}

QVariant StepGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? table().cell(section + 1, 0)
                                         : table().cell(0, section + 1);
}

Qt::ItemFlags StepGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
