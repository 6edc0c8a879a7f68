// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A long session: 10 000 answered frames through the virtual board in "Commande immédiate", then
// 10 000 in step-by-step play, with the process's memory after 1 000 and after 10 000 frames of
// each; then the same commands again with the journal open and full, every frame in it. Flat
// means the program keeps nothing per frame.
// Usage: bench_soak [frames]     (10000 by default)
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "SoakRun.h"
#include "TableRow.h"
#include "VirtualBoard.h"
#include "core/Journal.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

struct Memory {
    long peakKiB, currentKiB;
};

Memory memoryNow() {
    return {peakMemoryKiB(), currentMemoryKiB()};
}

// Runs the first 1 000 frames, then the rest, and prints the memory after each part.
bool soak(const char* mode, int frames, const std::function<bool(int)>& run, SoakRun& soakRun) {
    const int first = std::min(1000, frames);
    QElapsedTimer clock;
    clock.start();
    if (!run(first)) {
        std::fprintf(stderr, "%s: %s\n", mode, qPrintable(soakRun.failure()));
        return false;
    }
    const Memory early = memoryNow();
    if (!run(frames - first)) {
        std::fprintf(stderr, "%s: %s\n", mode, qPrintable(soakRun.failure()));
        return false;
    }
    const Memory late = memoryNow();
    const double seconds = double(clock.elapsed()) / 1000;
    std::printf("%s: %d frames in %.1f s, no box, no answer owed\n", mode, frames, seconds);
    std::printf("  after %5d frames: peak %6ld KiB   resident %6ld KiB\n", first, early.peakKiB,
                early.currentKiB);
    std::printf("  after %5d frames: peak %6ld KiB   resident %6ld KiB\n", frames, late.peakKiB,
                late.currentKiB);
    // The resident size, not the peak: a leak that stays below the start-up peak shows only there.
    tableRow(mode, "memory flat, no box",
             "resident %.1f MB after %d frames, %.1f MB after %d (%+ld KiB); peak %.1f MB",
             double(early.currentKiB) / 1024, first, double(late.currentKiB) / 1024, frames,
             late.currentKiB - early.currentKiB, double(late.peakKiB) / 1024);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 10000;

    VirtualBoard board;
    FormUnderTest form;
    form.show();
    BoxCatcher boxes;
    form.ComPort1->settings().port = board.portPath();
    form.Button1->click();
    if (!form.ComPort1->Connected()) {
        std::fprintf(stderr, "the virtual board's port did not open\n");
        return 1;
    }
    SoakRun run(form, board, boxes);
    const bool done =
        soak(
            "Soak, immediate commands", frames, [&](int n) { return run.immediate(n); }, run) &&
        soak(
            "Soak, step-by-step play", frames, [&](int n) { return run.stepByStep(n, 1000); }, run);
    if (!done)
        return 1;

    // The journal open with every frame and answer in it: two lines a frame, so that it is full
    // before the first measure and the rows show what a full journal costs over a day.
    auto* journal = form.findChild<QAction*>(QStringLiteral("ActionJournal"));
    if (!journal)
        return 1;
    journal->trigger();
    auto* window = form.findChild<QWidget*>(QStringLiteral("JournalWindow"));
    auto* detail =
        window ? window->findChild<QCheckBox*>(QStringLiteral("CheckBoxTrames")) : nullptr;
    if (!detail)
        return 1;
    detail->setChecked(true);
    // The commands complement all ten outputs: they start from all off, as the first run did.
    form.ButtonStop->click();
    form.Button0->click();
    QElapsedTimer settle;
    settle.start();
    while (form.BoardLink1->pendingAnswers() != 0 && settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    board.clearFrames();
    if (!run.immediate(Journal::MaxLines / 2)) {
        std::fprintf(stderr, "journal: %s\n", qPrintable(run.failure()));
        return 1;
    }
    return soak(
               "Soak, immediate commands, journal open with every frame", frames,
               [&](int n) { return run.immediate(n); }, run)
               ? 0
               : 1;
}
