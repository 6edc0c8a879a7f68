// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board profile's share of a frame: the plan of a command, following it, the next frame
// due and the record of its sending, with the example profile of two interlocked motor relays
// and a heater limited to 2 s loaded. The frame's own share stays under 0.1 ms only if this is
// a small part of it.
#include "TableRow.h"
#include "core/OutputGuard.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BoardProfile profile;
    profile.names[0] = QStringLiteral("Moteur avant");
    profile.names[1] = QStringLiteral("Moteur arrière");
    profile.names[2] = QStringLiteral("Chauffage");
    profile.groups = {{QStringLiteral("moteur"), 0x003}, {QStringLiteral("vannes"), 0x300}};
    profile.maxOnTime[2] = 2000;
    profile.startValue = 0;
    profile.safeValue = 0;

    // A clock that moves a step of 10 ms per command, so that the dead time never holds a
    // frame back and each command is measured whole.
    OutputGuard::Clock::time_point now{};
    OutputGuard guard(profile, [&now] { return now; });
    guard.frameSent(0x000);

    constexpr int Commands = 100000;
    std::vector<double> micros;
    micros.reserve(Commands);
    using Wall = std::chrono::steady_clock;
    OutputValue sink = 0;
    for (int i = 0; i < Commands; ++i) {
        now += std::chrono::milliseconds(10);
        const OutputValue commanded = OutputValue((i * 0x155 + 1) & 0x3FF);
        const auto start = Wall::now();
        guard.follow(guard.plan(commanded, OutputGuard::Command::Manual));
        while (const auto due = guard.nextFrame()) {
            if (due->at > now)
                now = due->at;
            sink ^= due->value;
            guard.frameSent(*due);
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Wall::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    const double median = micros[micros.size() / 2];
    const double p99 = micros[micros.size() * 99 / 100];
    std::printf("commands %d, median %.2f us, p99 %.2f us, worst %.2f us (%u)\n", Commands, median,
                p99, micros.back(), unsigned(sink));
    tableRow("Board profile's share of a command: plan, follow, frames due and sent",
             "a small part of 0.1 ms", "median %.1f us, p99 %.1f us over %d commands", median, p99,
             Commands);
    return 0;
}
