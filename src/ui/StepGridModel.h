// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/SequenceCheck.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <vector>

class Sequencer;
class StepTable;

// Shows the sequencer's step table in a table view: its row 0 and column 0 become the view's
// headers, so that they stay in place while the steps scroll, and the steps the view's cells.
class StepGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StepGridModel(const Sequencer& sequencer, QObject* parent = nullptr);

    const StepTable& table() const;
    qint32 stepCount() const;

    // The step last put on the board during a playback, marked on the grid; 0 for none.
    void setPlayingRow(int row);

    // The profile's names, shown on the channels' headings as a tooltip and a description.
    void setChannelNames(const BoardProfile& profile);
    // The faults the profile finds in the sequence: their cells are marked, and say why in their
    // tooltip and to screen readers, until the next check.
    void setFaults(const std::vector<SequenceFault>& faults, const BoardProfile& profile);
    // Why a cell is marked, one text per fault; empty when it is not.
    QStringList faultsAt(int col, int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void showCell(int col, int row);
    // Refreshes the view once; it keeps its current cell.
    void showTable();

    void showRow(int row);

    const Sequencer& sequencer_;
    int playingRow_ = 0;
    std::array<QString, BoardProfile::ChannelCount> names_;
    // The faults of each marked cell, by its place in the table (row * ColumnCount + col).
    QHash<int, QStringList> faults_;
};
