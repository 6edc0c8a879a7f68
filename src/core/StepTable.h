// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// The cells of the step grid, addressed like the grid itself: column 0 holds the row labels,
// row 0 the headings, and rows 1..StepCount the steps (columns 1..10 = Voie 10 .. Voie 1).
// Plain data, so that the rules that edit it are testable without a window.
//
// Every editing rule keeps three things true, whatever the step count it is given:
// rows 1..stepCount hold "0" or "1" in their ten channel cells, the rows after them hold
// empty channel cells, and only the label of row stepCount carries the marker.
class StepTable {
public:
    static constexpr int ColumnCount = 11;
    static constexpr int RowCount = 1025;
    static constexpr int MaxSteps = RowCount - 1;
    static constexpr int ChannelCount = ColumnCount - 1;
    static inline const QString RowMarker = QStringLiteral(" >>");

    // One step in column order, Voie 10 first; true stands for "1".
    using Step = std::array<bool, ChannelCount>;

    // The table as the window shows it at start: headings, labels 1..1024, step 1 at "0".
    StepTable();

    const QString& cell(int col, int row) const { return cells_[index(col, row)]; }
    void setCell(int col, int row, const QString& text) { cells_[index(col, row)] = text; }

    // The label of a row: its number, with the marker when it is the last step.
    static QString rowLabel(int row, int stepCount);
    // The text of a channel cell: "1" for on, "0" for off.
    static const QString& channelText(bool on);

    // The given steps (1..MaxSteps of them) in rows 1.., every other row empty. Returns the count.
    qint32 fill(const std::vector<Step>& steps);
    // Rewrites every row label for the given count.
    void relabel(qint32 stepCount);

    // Steps 1..stepCount; a cell counts as on unless its text is exactly "0".
    std::vector<Step> steps(qint32 stepCount) const;
    Step step(int row) const;

private:
    static int index(int col, int row) { return row * ColumnCount + col; }
    void setStep(int row, const Step& step);
    void setChannels(int row, const QString& text);

    std::vector<QString> cells_;
};
