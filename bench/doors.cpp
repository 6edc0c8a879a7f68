// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A value through each of the board's doors, beside a direct `ondavel-cli session` on the
// virtual board, in one run, printed side by side: the median and the 90th centile of the time
// from the command given to the sign that the board took it. The direct session holds the port
// first, then `ondavel-cli send` processes on the port itself (what a process costs before any
// door); then one daemon holds it, and its doors are taken one after the other: a session on its
// local socket, an `ondavel-cli send` process for each value (going through that socket), SCPI
// with *OPC?, and MQTT. Last, the daemon's memory across a 10 MB line on its socket.
#include "MqttBroker.h"
#include "MqttDaemon.h"
#include "MqttProbe.h"
#include "TableRow.h"
#include "VirtualBoard.h"
#include "core/ChannelStates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Values a door, after a few that are not counted (the first connection, the caches).
constexpr int Values = 1000;
constexpr int WarmUp = 10;
// A process a value costs milliseconds: fewer of them keep the run short.
constexpr int ProcessValues = 200;
// The daemon publishes value/state at most every 100 ms (it keeps a dashboard from being
// flooded), so the round trip to value/state is taken with the values further apart than that.
constexpr int StatePause = 150;
constexpr int StateValues = 100;
constexpr int AnswerTimeout = 5000;

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct DoorFigures {
    QByteArray door;
    int values = 0;
    double median = 0;
    double p90 = 0;
    bool ok = false;
    const char* aim = "for reference: a door's own cost beside the direct one";
};

// Every value differs from the one before, whichever door sent that one, so that each is a new
// frame at the board.
int nextValue() {
    static int count = 0;
    return (count++ * 0x155 + 1) & 0x3FF;
}

QByteArray valueText(int value) {
    return outputValueText(OutputValue(value)).toUtf8();
}

// The value as a switch unit sets a whole state: those channels closed, the others open.
QByteArray scpiValue(int value) {
    QByteArrayList channels;
    for (int channel = 1; channel <= 10; ++channel) {
        if (value >> (channel - 1) & 1)
            channels << QByteArray::number(channel);
    }
    return channels.isEmpty() ? QByteArray("ROUT:OPEN:ALL")
                              : "ROUT:CLOS:EXCL (@" + channels.join(',') + ')';
}

// Sends `WarmUp + count` values through `one`, which says how long the value took or nothing on
// a failure, and gives the door's figures over the last `count`.
DoorFigures timed(const QByteArray& door, int count,
                  const std::function<std::optional<double>(int value)>& one) {
    std::vector<double> times;
    for (int i = 0; i < WarmUp + count; ++i) {
        const std::optional<double> time = one(nextValue());
        if (!time) {
            std::fprintf(stderr, "%s: value %d failed\n", door.constData(), i);
            return {door, count};
        }
        if (i >= WarmUp)
            times.push_back(*time);
    }
    std::sort(times.begin(), times.end());
    return {door, count, times[times.size() / 2], times[times.size() * 9 / 10], true};
}

// A line written to `device` and the answer read, checked: its time, or nothing.
std::optional<double> exchange(QIODevice& device, const QByteArray& line,
                               const QByteArray& expected) {
    const Clock::time_point sent = Clock::now();
    device.write(line + '\n');
    while (!device.canReadLine()) {
        if (!device.waitForReadyRead(AnswerTimeout))
            return {};
    }
    const QByteArray answer = device.readLine().trimmed();
    if (answer != expected) {
        std::fprintf(stderr, "%s answered %s\n", line.constData(), answer.constData());
        return {};
    }
    return Milliseconds(Clock::now() - sent).count();
}

// `send VALUE` awaiting "ok VALUE", the session protocol on any door that speaks it.
DoorFigures sessionValues(const QByteArray& door, QIODevice& session) {
    return timed(door, Values, [&session](int value) {
        return exchange(session, "send " + valueText(value), "ok " + valueText(value));
    });
}

// A program's environment with `runtimeFolder` for its runtime files (the last value it kept).
QProcessEnvironment environmentWith(const QString& runtimeFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ONDAVEL_PORT"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    return environment;
}

// A user's runtime folder is in memory (tmpfs), and every program keeps the board's last value
// there: each door's figures would otherwise include a file renamed on a disk.
QString runtimeBase() {
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                              : QDir::tempPath();
}

// The baseline: one ondavel-cli session on the port itself.
DoorFigures directSession(const VirtualBoard& board, const QString& runtimeFolder) {
    const QByteArray door = "direct session";
    QProcess session;
    session.setProcessEnvironment(environmentWith(runtimeFolder));
    session.start(ONDAVEL_CLI, {"session", "-p", board.portPath()});
    if (!session.waitForStarted(AnswerTimeout))
        return {door};
    const DoorFigures figures = sessionValues(door, session);
    session.closeWriteChannel();
    session.waitForFinished(AnswerTimeout);
    return figures;
}

DoorFigures localSession(QLocalSocket& socket) {
    return sessionValues("session on the local socket", socket);
}

// `ondavel-cli send -p PORT VALUE`, a process a value as a script runs it, started to ended. With
// a daemon's files in `runtimeFolder` holding the port, it goes through that daemon's socket;
// without, it opens the port itself.
DoorFigures cliProcesses(const QByteArray& door, const VirtualBoard& board,
                         const QString& runtimeFolder) {
    const QProcessEnvironment environment = environmentWith(runtimeFolder);
    return timed(door, ProcessValues, [&](int value) -> std::optional<double> {
        QProcess send;
        send.setProcessEnvironment(environment);
        send.setProcessChannelMode(QProcess::MergedChannels);
        const Clock::time_point started = Clock::now();
        send.start(ONDAVEL_CLI,
                   {"send", "-p", board.portPath(), QString::fromUtf8(valueText(value))});
        if (!send.waitForFinished(AnswerTimeout) || send.exitCode() != 0) {
            std::fprintf(stderr, "ondavel-cli send: exit %d: %s", send.exitCode(),
                         send.readAll().constData());
            return {};
        }
        return Milliseconds(Clock::now() - started).count();
    });
}

// The value as a bench writes it to the SCPI door, then *OPC? awaited: "1" once the board
// answered. The error queue is read at the end: a refused value would only show there.
DoorFigures scpiDoor(int port) {
    const QByteArray door = "SCPI write with *OPC?";
    QTcpSocket bench;
    for (int tries = 0; tries < 100 && bench.state() != QAbstractSocket::ConnectedState; ++tries) {
        bench.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (!bench.waitForConnected(1000))
            QThread::msleep(50);
    }
    if (bench.state() != QAbstractSocket::ConnectedState) {
        std::fprintf(stderr, "SCPI: no door on port %d\n", port);
        return {door};
    }
    DoorFigures figures = timed(door, Values, [&bench](int value) {
        return exchange(bench, scpiValue(value) + ";*OPC?", "1");
    });
    if (figures.ok && !exchange(bench, "SYST:ERR?", R"(0,"No error")"))
        figures.ok = false;
    bench.disconnectFromHost();
    return figures;
}

// Published on value/set, to both bytes of its frame read at the board: one way, the daemon's
// answer to MQTT not awaited.
DoorFigures mqttToFrame(VirtualBoard& board, MqttProbe& client) {
    return timed("MQTT value/set to the frame", Values, [&](int value) -> std::optional<double> {
        board.clearFrames();
        const Clock::time_point sent = Clock::now();
        client.publish(QStringLiteral("ondavel/bench/value/set"), valueText(value));
        if (!board.waitForFrames(1, AnswerTimeout))
            return {};
        return Milliseconds(board.frameTime(0) - sent).count();
    });
}

// Handles events as they come until `done`; false after AnswerTimeout. (MqttProbe's waits sleep
// 10 ms between rounds of events, and the state comes after a message for each channel.)
bool waitUntil(const std::function<bool()>& done) {
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.start(AnswerTimeout);
    while (!done()) {
        if (!timeout.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Published on value/set, to the value/state that says the board answered: the whole round trip,
// each value once the daemon may publish a state again.
DoorFigures mqttToState(MqttProbe& client) {
    const QString state = QStringLiteral("ondavel/bench/value/state");
    return timed("MQTT value/set to value/state", StateValues,
                 [&](int value) -> std::optional<double> {
                     QTest::qWait(StatePause);
                     const Clock::time_point sent = Clock::now();
                     client.publish(QStringLiteral("ondavel/bench/value/set"), valueText(value));
                     if (!waitUntil([&] { return client.last(state) == valueText(value); }))
                         return {};
                     return Milliseconds(Clock::now() - sent).count();
                 });
}

// VmRSS of a process, in KiB.
long residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// A client's line of 10 MB on the socket: the daemon drops it, and its memory stays where it was.
void longLine(QLocalSocket& socket, qint64 daemonPid) {
    const long before = residentKiB(daemonPid);
    socket.write("send " + QByteArray(10 << 20, '1') + "\n");
    while (!socket.canReadLine() && socket.waitForReadyRead(20000)) {
    }
    const QByteArray refusal = socket.readLine().trimmed();
    const long after = residentKiB(daemonPid);
    std::printf("\n10 MB line on the socket: answered \"%s\", daemon %ld KiB before, %ld KiB "
                "after\n",
                refusal.constData(), before, after);
    tableRow("The daemon's memory across a 10 MB line on its local socket",
             "unchanged (the line is dropped)", "%ld KiB before, %ld KiB after", before, after);
}

void printTable(const std::vector<DoorFigures>& doors) {
    std::printf("%-48s %6s %10s %8s\n", "door", "values", "median ms", "p90 ms");
    for (const DoorFigures& door : doors) {
        if (door.ok)
            std::printf("%-48s %6d %10.3f %8.3f\n", door.door.constData(), door.values, door.median,
                        door.p90);
        else
            std::printf("%-48s %6d %10s %8s\n", door.door.constData(), door.values, "failed", "-");
    }
    std::fflush(stdout);
    for (const DoorFigures& door : doors) {
        if (door.ok)
            tableRow(("A value through each door: " + door.door).constData(), door.aim,
                     "median %.3f ms, p90 %.3f ms over %d values", door.median, door.p90,
                     door.values);
    }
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
    QTemporaryDir noDaemon(runtimeBase() + QStringLiteral("/bench_doors-XXXXXX"));
    doors.push_back(directSession(board, noDaemon.path()));
    doors.back().aim = "the baseline: the port opened by the session itself";
    // The process's own cost, for the one through the socket below.
    doors.push_back(
        cliProcesses("ondavel-cli send, direct, a process each", board, noDaemon.path()));
    doors.back().aim = "the baseline of the processes: the port opened by each";

    // From here on the daemon holds the port, with every door open.
    QTemporaryDir runtime(runtimeBase() + QStringLiteral("/bench_doors-XXXXXX"));
    const int scpiPort = MqttBroker::freePort();
    MqttDaemon daemon(ONDAVEL_MQTT,
                      {"-p", board.portPath(), "--id", "bench", "--broker", broker.address(),
                       "--no-discovery", "--initial", "000", "--scpi", QString::number(scpiPort)},
                      runtime.path());
    MqttProbe client(broker.port(), QStringLiteral("bench"));
    if (!client.waitConnected() ||
        !client.waitFor(QStringLiteral("ondavel/bench/status"), "online", 10000)) {
        std::fprintf(stderr, "the daemon is not online:\n%s", daemon.log().constData());
        return 1;
    }
    QLocalSocket socket;
    socket.connectToServer(runtime.path() + QStringLiteral("/ondavel/bench.sock"));
    if (!socket.waitForConnected(AnswerTimeout)) {
        std::fprintf(stderr, "the local socket does not open:\n%s", daemon.log().constData());
        return 1;
    }

    doors.push_back(localSession(socket));
    doors.push_back(
        cliProcesses("ondavel-cli send via the socket, a process each", board, runtime.path()));
    doors.push_back(scpiDoor(scpiPort));
    doors.push_back(mqttToFrame(board, client));
    doors.push_back(mqttToState(client));
    printTable(doors);

    longLine(socket, daemon.processId());
    socket.disconnectFromServer();
    daemon.terminate();
    return std::all_of(doors.begin(), doors.end(), [](const DoorFigures& door) { return door.ok; })
               ? 0
               : 1;
}
