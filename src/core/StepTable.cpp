// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/StepTable.h"

#include <QtGlobal>

namespace {
// Keeps the step grid as one flat, row-by-row vector of strings and turns steps into cell texts
// and back. The constructor sets up a one-step table; fill() rewrites the step rows, empties the
// others, then has relabel() move the marker. The step count is not stored here: fill() returns
// it, and the caller hands it back to relabel() and steps().
const QString Zero = QStringLiteral("0");
const QString One = QStringLiteral("1");
} // namespace

StepTable::StepTable() : cells_(std::size_t(ColumnCount) * RowCount) {
    for (int row = 1; row < RowCount; ++row)
        setCell(0, row, QString::number(row));
    // Step 1 is also the last step at start, so its plain label becomes "1 >>".
    setCell(0, 1, rowLabel(1, 1));
    for (int col = 1; col < ColumnCount; ++col)
        setCell(col, 1, QStringLiteral("0"));
    setCell(0, 0, QStringLiteral("Pas n°"));
    // Columns run against the channel numbers: column 1 gives 11 - 1 = Voie 10, column 10 gives
    // Voie 1.
    for (int col = 1; col < ColumnCount; ++col)
        setCell(col, 0, QStringLiteral("Voie %1").arg(ColumnCount - col));
}

QString StepTable::rowLabel(int row, int stepCount) {
    return row == stepCount ? QString::number(row) + RowMarker : QString::number(row);
}

// Returning a reference is sound because both texts are constants that outlive the call.
const QString& StepTable::channelText(bool on) {
    return on ? One : Zero;
}

qint32 StepTable::fill(const std::vector<Step>& steps) {
    Q_ASSERT(!steps.empty() && steps.size() <= std::size_t(MaxSteps));
    const auto stepCount = qint32(steps.size());
    for (int row = 1; row <= stepCount; ++row)
        setStep(row, steps[std::size_t(row - 1)]);
    // Clears what a longer sequence left behind: after 3 steps, rows 4 to 1024 go empty.
    for (int row = stepCount + 1; row < RowCount; ++row)
        setChannels(row, QString());
    relabel(stepCount);
    return stepCount;
}

void StepTable::relabel(qint32 stepCount) {
    for (int row = 1; row < RowCount; ++row)
        setCell(0, row, rowLabel(row, stepCount));
}

std::vector<StepTable::Step> StepTable::steps(qint32 stepCount) const {
    std::vector<Step> result;
    // A negative count cast to size_t would be huge; clamped, it reserves nothing and the result
    // is empty.
    result.reserve(std::size_t(qMax(stepCount, 0)));
    for (int row = 1; row <= stepCount; ++row)
        result.push_back(step(row));
    return result;
}

StepTable::Step StepTable::step(int row) const {
    Step result;
    // An empty cell differs from "0", so a row past the last step reads as ten channels on.
    for (int col = 1; col < ColumnCount; ++col)
        result[std::size_t(col - 1)] = cell(col, row) != Zero;
    return result;
}

void StepTable::setStep(int row, const Step& step) {
    for (int col = 1; col < ColumnCount; ++col)
        setCell(col, row, channelText(step[std::size_t(col - 1)]));
}

void StepTable::setChannels(int row, const QString& text) {
    for (int col = 1; col < ColumnCount; ++col)
        setCell(col, row, text);
}
