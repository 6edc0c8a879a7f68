// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The daemon's local door against the virtual board: 1000 values through a session on its
// socket, beside 1000 through a direct `ondavel-cli session` in the same run; and the daemon's
// resident memory before and after a client sends a line of 10 MB.
#include "TableRow.h"
#include "VirtualBoard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Both runs use this count, so the daemon's door and the direct session are given the same values
// in the same order.
constexpr int Values = 1000;

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Sorts its own copy, so the caller's times keep their order. With an even count it takes the
// upper of the two middle times: index 500 of 1000. The list must not be empty, which main checks
// before calling.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Command 0 gives 001, 1 gives 156, 2 gives 2AB and 3 wraps round to 000. As 0x155 is odd, no
// value comes back within 1024 commands, so in a run of 1000 an answer to another command cannot
// pass for this one.
QByteArray valueText(int i) {
    return QByteArray::number((i * 0x155 + 1) & 0x3FF, 16).toUpper().rightJustified(3, '0');
}

// Each command's time, from its line written to its answer read; empty on a failure.
std::vector<double> values(QIODevice& session) {
    std::vector<double> times;
    for (int i = 0; i < Values; ++i) {
        const Clock::time_point sent = Clock::now();
        session.write("send " + valueText(i) + '\n');
        // waitForReadyRead returns on any new bytes, perhaps only part of a line, hence the loop.
        // The 5 s apply to each wait, not to the whole answer.
        while (!session.canReadLine()) {
            if (!session.waitForReadyRead(5000)) {
                std::fprintf(stderr, "no answer to command %d\n", i);
                return {};
            }
        }
        const QByteArray answer = session.readLine().trimmed();
        // The answer must repeat the value digit for digit, "ok 156" for command 1. Anything else
        // discards the times already taken, so no median comes from a partial run.
        if (answer != "ok " + valueText(i)) {
            std::fprintf(stderr, "command %d answered %s\n", i, answer.constData());
            return {};
        }
        times.push_back(Milliseconds(Clock::now() - sent).count());
    }
    return times;
}

// VmRSS of a process, in KiB.
long residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that has ended and been waited for has no such file: -1 means no figure.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    VirtualBoard board;
    board.answerAheadOfOrdinaryWork();
    // Declared before the daemon, so that on an early return the daemon is killed before its
    // runtime folder is removed.
    QTemporaryDir runtime;
    QProcess daemon;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    daemon.setProcessEnvironment(environment);
    daemon.start(ONDAVEL_MQTT, {"-p", board.portPath(), "--id", "bench", "--no-mqtt"});
    const QString socketPath = runtime.path() + QStringLiteral("/ondavel/bench.sock");
    // At most 100 looks 50 ms apart, about 5 s. Running out is not an error here: the connection
    // below then fails and reports it.
    for (int i = 0; i < 100 && !QFileInfo::exists(socketPath); ++i)
        QThread::msleep(50);
    QLocalSocket door;
    door.connectToServer(socketPath);
    if (!door.waitForConnected(5000)) {
        std::fprintf(stderr, "the door does not open: %s\n", daemon.readAll().constData());
        return 1;
    }
    const std::vector<double> throughDoor = values(door);

    // Read after the 1000 values, so memory taken by ordinary commands is already in the figure
    // and the difference is down to the long line.
    const long before = residentKiB(daemon.processId());
    door.write("send " + QByteArray(10 << 20, '1') + "\n");
    // Ends on a full line, or when 20 s pass without data or the connection closes. In the latter
    // cases the refusal may be printed empty, and the run goes on.
    while (!door.canReadLine() && door.waitForReadyRead(20000)) {
    }
    const QByteArray refusal = door.readLine().trimmed();
    const long after = residentKiB(daemon.processId());
    door.disconnectFromServer();
    // The second memory figure is read before this, while the process still exists. The daemon is
    // then stopped because the direct session opens the same port.
    daemon.terminate();
    daemon.waitForFinished(5000);

    QProcess direct;
    direct.start(ONDAVEL_CLI, {"session", "-p", board.portPath()});
    if (!direct.waitForStarted(5000))
        return 1;
    const std::vector<double> onItsOwn = values(direct);
    direct.closeWriteChannel();
    direct.waitForFinished(5000);
    // Checked only once both sessions are over; median and max_element below need at least one
    // time.
    if (throughDoor.empty() || onItsOwn.empty())
        return 1;

    std::printf("through the daemon's door: median %.3f ms, worst %.3f ms\n", median(throughDoor),
                *std::max_element(throughDoor.begin(), throughDoor.end()));
    std::printf("a session of its own: median %.3f ms, worst %.3f ms\n", median(onItsOwn),
                *std::max_element(onItsOwn.begin(), onItsOwn.end()));
    std::printf("10 MB line: answered \"%s\", daemon %ld KiB before, %ld KiB after\n",
                refusal.constData(), before, after);
    tableRow("a value through the daemon's local door, beside a session of its own (1000 each)",
             "within a millisecond of the direct session",
             "median %.3f ms through the door, %.3f ms direct", median(throughDoor),
             median(onItsOwn));
    tableRow("the daemon's memory across a 10 MB line on its door",
             "unchanged (the line is dropped)", "%ld KiB before, %ld KiB after", before, after);
    return 0;
}
