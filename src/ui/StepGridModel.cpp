#include "ui/StepGridModel.h"

StepGridModel::StepGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void StepGridModel::setCell(int col, int row, const QString& text) {
    if (table_.cell(col, row) == text)
        return;
    table_.setCell(col, row, text);
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    else if (col == 0)
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else
        emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1), {Qt::DisplayRole});
}

void StepGridModel::editTable(const std::function<void(StepTable&)>& edit) {
    edit(table_);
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
    if (!index.isValid())
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const QString& shown = table_.cell(col, row);
    if (role == Qt::DisplayRole)
        return shown;
    // What a screen reader says of a cell: what it shows, then its step and its channel.
    if (role == Qt::AccessibleTextRole) {
        const QString where = QStringLiteral("pas %1, %2").arg(row).arg(table_.cell(col, 0));
        return shown.isEmpty() ? where.at(0).toUpper() + where.mid(1)
                               : QStringLiteral("%1, %2").arg(shown, where);
    }
    return {};
}

QVariant StepGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? table_.cell(section + 1, 0)
                                         : table_.cell(0, section + 1);
}

Qt::ItemFlags StepGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
