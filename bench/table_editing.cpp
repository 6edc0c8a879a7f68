// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Editing the table in the window, each timed from the user's action to the grid drawn again:
// the undo of a paste that fills the table (1023 steps pasted into one), and a drag stroke over
// 10 x 100 cells (each cell through the grid's selection handler, as the drag raises it) and its
// undo. Median, fastest and slowest of repeated runs.

#include "FormUnderTest.h"
#include "RepeatFigures.h"
#include "StepsOfValues.h"
#include "TableRow.h"
#include "core/Sequencer.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 30;

void drawGrid(StepGrid* grid) {
    grid->viewport()->repaint();
    grid->verticalHeader()->viewport()->repaint();
}

template <typename Action> double timed(StepGrid* grid, Action action) {
    QElapsedTimer timer;
    timer.start();
    action();
    drawGrid(grid);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    FormUnderTest form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.GroupBoxSequenceur->setEnabled(true);
    StepGrid* grid = form.StringGrid1;
    SequenceDocument& editor = *form.SequenceDocument1;
    QUndoStack& history = editor.undoStack();

    QList<int> values;
    for (int step = 0; step < StepTable::MaxSteps - 1; ++step)
        values << (step * 37) % 1024;
    const std::vector<StepTable::Step> pasted = stepsOfValues(values);

    std::vector<double> pasteUndos, strokes, strokeUndos;
    for (int run = 0; run < Runs; ++run) {
        // A paste that fills the table, then its undo.
        if (!editor.insertSteps(1, pasted) || form.Sequencer1->stepCount() != StepTable::MaxSteps)
            return 1;
        drawGrid(grid);
        pasteUndos.push_back(timed(grid, [&] { history.undo(); }));

        // A stroke over ten columns and a hundred steps, row by row, then its undo.
        editor.insertSteps(1, std::vector<StepTable::Step>(100));
        drawGrid(grid);
        form.ButtonChoix1->click();
        strokes.push_back(timed(grid, [&] {
            editor.startStroke();
            for (int row = 1; row <= 100; ++row)
                for (int col = 1; col <= StepTable::ChannelCount; ++col)
                    emit grid->selectCell(row % 2 ? col : StepTable::ChannelCount + 1 - col, row);
        }));
        if (form.Sequencer1->stepValue(100) != 0x3FF)
            return 1;
        strokeUndos.push_back(timed(grid, [&] { history.undo(); }));
        history.undo(); // the hundred steps inserted
        if (form.Sequencer1->stepCount() != 1)
            return 1;
    }
    const RepeatFigures pasteUndo =
        print("undo of a paste up to 1024 steps", figuresOf(pasteUndos), Runs);
    const RepeatFigures stroke = print("drag stroke over 10 x 100 cells", figuresOf(strokes), Runs);
    const RepeatFigures strokeUndo = print("undo of that stroke", figuresOf(strokeUndos), Runs);
    tableRow(
        "Editing: undo of a paste filling the table (1023 steps pasted), a drag stroke over "
        "10 x 100 cells and its undo, each to the grid drawn, median",
        "under 16 ms each (one frame at 60 Hz)",
        "undo of the paste %.2f ms (worst %.2f); stroke %.2f ms (worst %.2f), its undo %.2f ms "
        "(worst %.2f)",
        pasteUndo.median, pasteUndo.slowest, stroke.median, stroke.slowest, strokeUndo.median,
        strokeUndo.slowest);
    return 0;
}
