// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the link adds to each frame once a profile is loaded: the command carried out by
// GuardedOutput (plan, frame due, written to a line that takes it at once), and the board's
// confirmed value kept in the runtime folder, as BoardLink does at each answer. Together they
// are a frame's own share, which must stay under 0.1 ms.
#include "TableRow.h"
#include "core/LastBoardValue.h"
#include "link/GuardedOutput.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double median;
    double p99;
};

Figures figuresOf(std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The runtime folder of the user is a tmpfs, as /dev/shm is; a folder of its own there.
    QTemporaryDir runtime(QStringLiteral("/dev/shm/ondavel-bench-XXXXXX"));
    if (!runtime.isValid()) {
        std::fputs("no folder of its own under /dev/shm\n", stderr);
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    BoardProfile profile;
    profile.names[0] = QStringLiteral("Moteur avant");
    profile.names[1] = QStringLiteral("Moteur arrière");
    profile.names[2] = QStringLiteral("Chauffage");
    profile.groups = {{QStringLiteral("moteur"), 0x003}};
    profile.maxOnTime[2] = 2000;
    profile.safeValue = 0;

    GuardedOutput guarded;
    guarded.setProfile(profile);
    OutputValue sink = 0;
    guarded.setLine({[] { return true; }, [&sink](OutputValue value) { sink ^= value; }});

    constexpr int Frames = 20000;
    std::vector<double> guard;
    std::vector<double> kept;
    guard.reserve(Frames);
    kept.reserve(Frames);
    using Wall = std::chrono::steady_clock;
    // A name the virtual board would print: the bench opens nothing, the name only keys the file.
    const QString device = QStringLiteral("/dev/pts/3");
    for (int i = 0; i < Frames; ++i) {
        // Outside the motor's group, so that no dead time holds a frame back.
        const OutputValue value = OutputValue((i * 0x155 + 4) & 0x3FC);
        const auto start = Wall::now();
        guarded.command(value, OutputGuard::Command::Exact);
        const auto written = Wall::now();
        saveLastBoardValue(device, value);
        const auto end = Wall::now();
        guard.push_back(std::chrono::duration<double, std::micro>(written - start).count());
        kept.push_back(std::chrono::duration<double, std::micro>(end - written).count());
    }
    std::vector<double> both(guard.size());
    for (std::size_t i = 0; i < guard.size(); ++i)
        both[i] = guard[i] + kept[i];
    const Figures g = figuresOf(guard);
    const Figures k = figuresOf(kept);
    const Figures b = figuresOf(both);
    std::printf("frames %d: guard median %.2f us p99 %.2f us; value kept median %.2f us p99 %.2f "
                "us; both median %.2f us p99 %.2f us (%u)\n",
                Frames, g.median, g.p99, k.median, k.p99, b.median, b.p99, unsigned(sink));
    tableRow("Link's share of a frame with a profile: guard and the confirmed value kept",
             "under 0.1 ms", "median %.1f us, p99 %.1f us (guard %.1f us, kept %.1f us)", b.median,
             b.p99, g.median, k.median);
    return 0;
}
