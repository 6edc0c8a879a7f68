// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-mqtt on the loopback: the time from a command published to its frame read at the
// board, for one board, then for ten boards on one broker (ten daemons), each command sent when
// the one before has reached its board.
#include "MqttBroker.h"
#include "MqttProbe.h"
#include "TableRow.h"
#include "VirtualBoard.h"
#include "core/ChannelStates.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Takes the list by value, so sorting leaves the caller's order alone. For 1000 latencies the
// result is the one at index 500, the upper of the two middle ones. An empty list has no such
// element, so run returns before calling this.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Held through unique_ptr, since a QProcess can be neither copied nor moved when the vector grows.
// The daemon is declared after the board and so is destroyed first, while the port it was given
// still exists.
struct BoardUnderTest {
    VirtualBoard board;
    QProcess daemon;
    QString id;
};

// Takes the boards in turn: with ten, command 23 goes to the fourth, at index 3. Only one command
// is on its way at a time, so a new frame at the target belongs to the command just published. The
// result is empty as soon as one command fails.
std::vector<double> measure(std::vector<std::unique_ptr<BoardUnderTest>>& boards,
                            MqttProbe& publisher, int commands) {
    std::vector<double> latencies;
    for (int i = 0; i < commands; ++i) {
        BoardUnderTest& target = *boards[std::size_t(i) % boards.size()];
        // The count before publishing is also the index of the frame to come: with 0 frames
        // counted, the wait is for 1 and the time read is that of frame 0.
        const int before = target.board.frameCount();
        // Commands to the same board differ from one to the next: the value moves by 0x155 with
        // one board, and by 0x152 modulo 0x400 with ten.
        const OutputValue value = OutputValue((i * 0x155 + 1) & 0x3FF);
        const Clock::time_point sent = Clock::now();
        publisher.publish(QStringLiteral("ondavel/%1/value/set").arg(target.id),
                          outputValueText(value).toUtf8());
        if (!target.board.waitForFrames(before + 1, 5000)) {
            std::fprintf(stderr, "command %d did not reach board %s\n", i, qPrintable(target.id));
            return {};
        }
        // Uses the time recorded for the frame rather than the moment the wait returned, so the
        // waiting helper's own delay is not counted.
        latencies.push_back(
            std::chrono::duration<double, std::milli>(target.board.frameTime(before) - sent)
                .count());
        target.board.clearFrames();
    }
    return latencies;
}

bool run(int boardCount, int commands, const char* measureName) {
    MqttBroker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "mosquitto does not start\n");
        return false;
    }
    std::vector<std::unique_ptr<BoardUnderTest>> boards;
    MqttProbe publisher(broker.port(), QStringLiteral("bench"));
    if (!publisher.waitConnected())
        return false;
    // The id goes into each daemon's topics, so it must differ between the daemons sharing the
    // broker. start does not wait, so they all come up side by side.
    for (int b = 0; b < boardCount; ++b) {
        auto unit = std::make_unique<BoardUnderTest>();
        unit->id = QStringLiteral("bench%1").arg(b + 1);
        unit->daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        unit->daemon.start(QStringLiteral(ONDAVEL_MQTT),
                           {QStringLiteral("-p"), unit->board.portPath(), QStringLiteral("--id"),
                            unit->id, QStringLiteral("--broker"), broker.address(),
                            QStringLiteral("--no-discovery")});
        boards.push_back(std::move(unit));
    }
    for (auto& unit : boards) {
        // Nothing is published until every daemon has reported online; a command sent earlier
        // could find no subscriber. Each daemon has up to 10 s of its own.
        if (!publisher.waitFor(QStringLiteral("ondavel/%1/status").arg(unit->id), "online",
                               10000)) {
            std::fprintf(stderr, "daemon %s not online\n", qPrintable(unit->id));
            return false;
        }
    }
    // A first round wakes everything up; it is not counted.
    measure(boards, publisher, boardCount * 5);
    const std::vector<double> latencies = measure(boards, publisher, commands);
    // Comes before the check for failure, so the daemons are asked to stop even when a command was
    // lost.
    for (auto& unit : boards) {
        unit->daemon.terminate();
        unit->daemon.waitForFinished(5000);
    }
    if (latencies.empty())
        return false;
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    std::printf("%s: %d commands, median %.3f ms, worst %.3f ms\n", measureName, commands,
                median(latencies), worst);
    tableRow(measureName, boardCount == 1 ? "median under 2 ms" : "for reference",
             "median %.2f ms, worst %.2f ms over %d commands", median(latencies), worst, commands);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Each result is kept in a variable, so the run with ten boards takes place even if the first
    // one fails; the exit status is 0 only when both succeed.
    const bool one = run(1, 1000, "ondavel-mqtt, command published to its frame at the board");
    const bool ten = run(10, 1000,
                         "ondavel-mqtt, ten boards and ten daemons on one broker, command "
                         "published to its frame");
    return one && ten ? 0 : 1;
}
