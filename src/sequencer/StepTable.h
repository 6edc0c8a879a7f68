#pragma once

#include <QString>

#include <vector>

// The cells of the step grid, addressed like the grid itself: column 0 holds the row labels,
// row 0 the headings, and rows 1..StepCount the steps (columns 1..10 = Voie 10 .. Voie 1).
// Plain data, so that the rules that edit it are testable without a window.
class StepTable {
public:
    static constexpr int ColumnCount = 11;
    static constexpr int RowCount = 1025;
    static constexpr int MaxSteps = RowCount - 1;
    static constexpr int ChannelCount = ColumnCount - 1;
    static inline const QString RowMarker = QStringLiteral(" >>");

    // The table as the window shows it at start: headings, labels 1..1024, step 1 at "0".
    StepTable();

    const QString& cell(int col, int row) const { return cells_[index(col, row)]; }
    void setCell(int col, int row, const QString& text) { cells_[index(col, row)] = text; }

    // The label of a row: its number, with the marker when it is the last step.
    static QString rowLabel(int row, int stepCount);

private:
    static int index(int col, int row) { return row * ColumnCount + col; }
    std::vector<QString> cells_;
};
