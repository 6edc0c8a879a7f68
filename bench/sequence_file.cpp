// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Load and save of a 1024-step sequence through the window's own handlers, from the moment the
// file dialog has closed to the grid drawn again: median, fastest and slowest of repeated runs.

#include "FormUnderTest.h"
#include "RepeatFigures.h"
#include "TableRow.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 50;

// Clicks the button, answers its file dialog with path, and times from the dialog's closing to
// the grid drawn with its new contents.
double timeHandler(FormUnderTest& form, QPushButton* button, const QString& path) {
    QElapsedTimer timer;
    // Runs inside the dialog's own event loop, once the dialog is up.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QObject::connect(
            dialog, &QDialog::accepted, dialog, [&] { timer.start(); }, Qt::SingleShotConnection);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    button->click();
    StepGrid* grid = form.StringGrid1;
    grid->viewport()->repaint();
    grid->verticalHeader()->viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString loaded = dir.filePath(QStringLiteral("full.seq"));
    const QString saved = dir.filePath(QStringLiteral("saved.seq"));
    {
        QFile file(loaded);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int step = 0; step < 1024; ++step)
            file.write(QByteArray::number(step % 1024, 2).rightJustified(10, '0') + "\r\n");
    }

    FormUnderTest form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.GroupBoxSequenceur->setEnabled(true);

    std::vector<double> loads, saves;
    for (int run = 0; run < Runs; ++run) {
        loads.push_back(timeHandler(form, form.ButtonOuvrir, loaded));
        saves.push_back(timeHandler(form, form.ButtonEnregistrer, saved));
    }
    if (form.Sequencer1->stepCount() != 1024 || QFile(saved).size() != 12288) {
        std::fprintf(stderr, "the runs did not load and save the 1024 steps\n");
        return 1;
    }
    const RepeatFigures load =
        print("load 1024 steps (read, check, refill grid)", figuresOf(loads), Runs);
    const RepeatFigures save =
        print("save 1024 steps (backup, atomic write)", figuresOf(saves), Runs);
    tableRow("Load and save of 1024 steps, median", "under 10 ms each",
             "load %.1f ms (read, check, refill grid), save %.1f ms (backup, atomic write, sync)",
             load.median, save.median);
    return 0;
}
