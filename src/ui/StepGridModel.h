#pragma once

#include "core/StepTable.h"

#include <QAbstractTableModel>

#include <functional>

// Shows a StepTable in a table view: its row 0 and column 0 become the view's headers, so that
// they stay in place while the steps scroll, and the steps the view's cells.
class StepGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StepGridModel(QObject* parent = nullptr);

    const StepTable& table() const { return table_; }
    void setCell(int col, int row, const QString& text);
    // Runs an edit of many cells, then refreshes the view once; the view keeps its current cell.
    void editTable(const std::function<void(StepTable&)>& edit);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    StepTable table_;
};
