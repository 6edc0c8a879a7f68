// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/StepGridModel.h"

#include "core/BoardProfileInUse.h"
#include "core/Sequencer.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// A cell that breaks a rule of the profile: a warm colour that black text reads well on, far
// from the playing step's, so that both are told apart when they meet.
const QColor faultColour(0xff, 0xb4, 0x8c);

int cellKey(int col, int row) {
    return row * StepTable::ColumnCount + col;
}

// Voie n is column 11 - n, Voie 10 the leftmost.
int channelOfColumn(int col) {
    return StepTable::ColumnCount - col;
}

} // namespace

StepGridModel::StepGridModel(const Sequencer& sequencer, QObject* parent)
    : QAbstractTableModel(parent), sequencer_(sequencer) {
    connect(&sequencer, &Sequencer::cellChanged, this, &StepGridModel::showCell);
    connect(&sequencer, &Sequencer::tableChanged, this, &StepGridModel::showTable);
}

qint32 StepGridModel::stepCount() const {
    return sequencer_.stepCount();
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

void StepGridModel::setPlayingRow(int row) {
    if (row == playingRow_)
        return;
    const int before = playingRow_;
    playingRow_ = row;
    showRow(before);
    showRow(row);
}

void StepGridModel::setChannelNames(const BoardProfile& profile) {
    if (profile.names == names_)
        return;
    names_ = profile.names;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void StepGridModel::setFaults(const std::vector<SequenceFault>& faults,
                              const BoardProfile& profile) {
    QHash<int, QStringList> marks;
    for (const SequenceFault& fault : faults) {
        const QString text = withChannelNames(fault.text(), profile);
        for (int col = 1; col < StepTable::ColumnCount; ++col) {
            if (!(fault.channels & BoardProfile::bitOf(channelOfColumn(col))))
                continue;
            for (int row = fault.step; row <= fault.lastStep; ++row)
                marks[cellKey(col, row)].append(text);
        }
    }
    if (marks == faults_)
        return;
    faults_ = std::move(marks);
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QStringList StepGridModel::faultsAt(int col, int row) const {
    return faults_.value(cellKey(col, row));
}

void StepGridModel::showRow(int row) {
    if (row >= 1 && row <= rowCount())
        emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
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
    const QString& shown = table().cell(col, row);
    const bool playing = row == playingRow_;
    const auto marked = faults_.constFind(cellKey(col, row));
    const bool faulty = marked != faults_.cend();
    switch (role) {
    case Qt::DisplayRole:
        return shown;
    // The playing step in the colours of a selection, which every theme, a high-contrast one
    // included, keeps apart from the other cells.
    case Qt::BackgroundRole:
        if (playing)
            return QGuiApplication::palette().brush(QPalette::Highlight);
        return faulty ? QVariant(QBrush(faultColour)) : QVariant();
    case Qt::ForegroundRole:
        if (playing)
            return QGuiApplication::palette().brush(QPalette::HighlightedText);
        return faulty ? QVariant(QBrush(Qt::black)) : QVariant();
    case Qt::ToolTipRole:
        return faulty ? QVariant(marked->join(QLatin1Char('\n'))) : QVariant();
    // What a screen reader says of a cell: what it shows, then its step and its channel, and
    // whether the step is the one on the board.
    case Qt::AccessibleTextRole: {
        QString where = QStringLiteral("pas %1, %2").arg(row).arg(table().cell(col, 0));
        if (playing)
            where += QStringLiteral(", en cours");
        // What the colour shows, said too.
        if (faulty)
            where += QStringLiteral(", ") + marked->join(QStringLiteral(", "));
        return shown.isEmpty() ? where.at(0).toUpper() + where.mid(1)
                               : QStringLiteral("%1, %2").arg(shown, where);
    }
    default:
        return {};
    }
}

QVariant StepGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A channel's heading keeps its number, as it was designed; its name comes on pointing at it
    // and to screen readers.
    if (orientation == Qt::Horizontal &&
        (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)) {
        const QString& name = names_.at(std::size_t(channelOfColumn(section + 1) - 1));
        return name.isEmpty() ? QVariant() : QVariant(name);
    }
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? table().cell(section + 1, 0)
                                         : table().cell(0, section + 1);
}

Qt::ItemFlags StepGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
