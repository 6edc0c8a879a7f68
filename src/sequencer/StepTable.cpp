/*
 * Builds the starting table and the row labels, with the marker on the last step's row.
 */
#include "sequencer/StepTable.h"

StepTable::StepTable() : cells_(std::size_t(ColumnCount) * RowCount) {
    for (int row = 1; row < RowCount; ++row)
        setCell(0, row, QString::number(row));
    // With a single step, row 1 is also the last, so its plain "1" becomes "1 >>".
    setCell(0, 1, rowLabel(1, 1));
    for (int col = 1; col < ColumnCount; ++col)
        setCell(col, 1, QStringLiteral("0"));
    setCell(0, 0, QStringLiteral("Pas n°"));
    for (int col = 1; col < ColumnCount; ++col)
        setCell(col, 0, QStringLiteral("Voie %1").arg(ColumnCount - col));
}

QString StepTable::rowLabel(int row, int stepCount) {
    return row == stepCount ? QString::number(row) + RowMarker : QString::number(row);
}
