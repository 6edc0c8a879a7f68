// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A long session: 10 000 answered frames through the virtual board in "Commande immédiate", then
// 10 000 in step-by-step play, with the process's memory after 1 000 and after 10 000 frames of
// each. Flat means the program keeps nothing per frame.
// Usage: bench_soak [frames]     (10000 by default)
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "SoakRun.h"
#include "TableRow.h"
#include "VirtualBoard.h"
#include "link/ComPort.h"

#include <QApplication>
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
    return done ? 0 : 1;
}
