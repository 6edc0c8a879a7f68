// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A value through each of the board's doors, beside a direct `ondavel-cli session` on the
// virtual board, in one run: from the command written to the answer that says the board took
// it, 1000 values a door, medians side by side. One function a door, each holding the board's
// port only while it runs.
#include "MqttBroker.h"
#include "MqttDaemon.h"
#include "TableRow.h"
#include "VirtualBoard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Values = 1000;

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct DoorFigures {
    const char* door;
    double median = 0;
    double worst = 0;
    bool ok = false;
};

int valueOf(int i) {
    return (i * 0x155 + 1) & 0x3FF;
}

QByteArray valueText(int i) {
    return QByteArray::number(valueOf(i), 16).toUpper().rightJustified(3, '0');
}

// The value as a switch unit sets a whole state: those channels closed, the others open.
QByteArray scpiValue(int i) {
    QByteArrayList channels;
    for (int channel = 1; channel <= 10; ++channel) {
        if (valueOf(i) >> (channel - 1) & 1)
            channels << QByteArray::number(channel);
    }
    return channels.isEmpty() ? QByteArray("ROUT:OPEN:ALL")
                              : "ROUT:CLOS:EXCL (@" + channels.join(',') + ')';
}

DoorFigures figuresOf(const char* door, std::vector<double> times) {
    DoorFigures figures{door};
    if (times.size() != std::size_t(Values))
        return figures;
    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.worst = times.back();
    figures.ok = true;
    return figures;
}

// `send VALUE` in one ondavel-cli session on the port itself, awaiting "ok VALUE".
DoorFigures directSession(VirtualBoard& board) {
    QProcess session;
    session.start(ONDAVEL_CLI, {"session", "-p", board.portPath()});
    if (!session.waitForStarted(5000))
        return {"direct session"};
    std::vector<double> times;
    for (int i = 0; i < Values; ++i) {
        const Clock::time_point sent = Clock::now();
        session.write("send " + valueText(i) + '\n');
        while (!session.canReadLine()) {
            if (!session.waitForReadyRead(5000))
                return {"direct session"};
        }
        if (session.readLine().trimmed() != "ok " + valueText(i)) {
            std::fprintf(stderr, "session: command %d refused\n", i);
            return {"direct session"};
        }
        times.push_back(Milliseconds(Clock::now() - sent).count());
    }
    session.closeWriteChannel();
    session.waitForFinished(5000);
    return figuresOf("direct session", times);
}

// The value as a bench writes it to the daemon's SCPI door, then *OPC? awaited: "1" once the
// board answered.
DoorFigures scpiDoor(VirtualBoard& board, const MqttBroker& broker) {
    const int port = MqttBroker::freePort();
    MqttDaemon daemon(ONDAVEL_MQTT,
                      {"-p", board.portPath(), "--id", "bench-scpi", "--broker", broker.address(),
                       "--no-discovery", "--initial", "000", "--scpi", QString::number(port)});
    QTcpSocket bench;
    for (int tries = 0; tries < 100 && bench.state() != QAbstractSocket::ConnectedState; ++tries) {
        QThread::msleep(50);
        bench.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        bench.waitForConnected(1000);
    }
    if (bench.state() != QAbstractSocket::ConnectedState) {
        std::fprintf(stderr, "SCPI: no door on port %d\n%s", port, daemon.log().constData());
        return {"SCPI"};
    }
    std::vector<double> times;
    for (int i = 0; i < Values; ++i) {
        const Clock::time_point sent = Clock::now();
        bench.write(scpiValue(i) + ";*OPC?\n");
        while (!bench.canReadLine()) {
            if (!bench.waitForReadyRead(5000))
                return {"SCPI"};
        }
        if (bench.readLine().trimmed() != "1") {
            std::fprintf(stderr, "SCPI: command %d not answered 1\n", i);
            return {"SCPI"};
        }
        times.push_back(Milliseconds(Clock::now() - sent).count());
    }
    bench.write("SYST:ERR?\n");
    bench.waitForReadyRead(5000);
    const QByteArray errors = bench.readLine().trimmed();
    if (errors != R"(0,"No error")") {
        std::fprintf(stderr, "SCPI: %s\n", errors.constData());
        return {"SCPI"};
    }
    bench.disconnectFromHost();
    daemon.terminate();
    return figuresOf("SCPI write with *OPC?", times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    VirtualBoard board;
    board.answerAheadOfOrdinaryWork();
    MqttBroker broker;
    if (!broker.start())
        return 1;

    std::vector<DoorFigures> doors;
    doors.push_back(directSession(board));
    doors.push_back(scpiDoor(board, broker));
    // The local socket's doors (ondavel-cli through the daemon, a session through its socket)
    // and MQTT come here, each a function of its own.

    QByteArray row;
    for (const DoorFigures& door : doors) {
        if (!door.ok) {
            std::fprintf(stderr, "%s failed\n", door.door);
            return 1;
        }
        std::printf("%-24s median %.3f ms, worst %.3f ms over %d values\n", door.door, door.median,
                    door.worst, Values);
        if (!row.isEmpty())
            row += "; ";
        row += QByteArray(door.door) + ' ' + QByteArray::number(door.median, 'f', 3) + " ms";
    }
    tableRow("A value through each door to the board's answer, median over 1000 values",
             "for reference: a door's own cost beside the direct session",
             "%s (worst %.1f / %.1f ms)", row.constData(), doors[0].worst, doors[1].worst);
    return 0;
}
