#pragma once

#include <QTableView>

class QAbstractButton;
class StepGridModel;
class StepTable;

// The step grid: 11 columns and 1025 rows addressed (col, row) as the table is, with row 0 and
// column 0 fixed (headings and row labels). Cells are not typed into; selecting a cell raises
// selectCell before it becomes the current cell.
class StepGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int CellWidth = 56;
    static constexpr int CellHeight = 24;

    explicit StepGrid(QWidget* parent = nullptr);

    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    const StepTable& table() const;
    void setTable(StepTable table);

    // The current cell in the grid's own (col, row) coordinates, or 0 when there is none.
    int currentCol() const;
    int currentRow() const;

signals:
    void selectCell(int col, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StepGridModel* model_;
    QAbstractButton* corner_ = nullptr;
};
