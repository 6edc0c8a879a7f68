// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A bench's loop against the virtual board: 1000 values through one `ondavel-cli session`, each
// command written when the answer to the one before has been read, beside 1000 separate
// `ondavel-cli send` processes in the same run.
#include "TableRow.h"
#include "VirtualBoard.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The table row at the end spells out 1000 in its label, aim and figures, so a change here has to
// be made there too.
constexpr int Values = 1000;

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Sorts its own copy, so the caller keeps the times in command order. With an even count it takes
// the upper of the two middle values (index 500 of 1000); `values` must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Three hex digits of a 10-bit value: 0 gives "001", 1 gives "156", 2 gives "2AB", and 3 wraps
// round to "000". Neighbouring values always differ.
QByteArray valueText(int i) {
    return QByteArray::number((i * 0x155 + 1) & 0x3FF, 16).toUpper().rightJustified(3, '0');
}

// The time of each command, from its line written to its answer read; empty on a failure.
std::vector<double> throughOneSession(VirtualBoard& board, double& total) {
    QProcess session;
    session.start(ONDAVEL_CLI, {"session", "-p", board.portPath()});
    if (!session.waitForStarted(5000))
        return {};
    std::vector<double> times;
    // Taken once the process runs, so launching it is not in the total; whatever it still does
    // before reading its first line counts in the first command's time.
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < Values; ++i) {
        const Clock::time_point sent = Clock::now();
        session.write("send " + valueText(i) + '\n');
        // Output can arrive in pieces, so this waits until a whole line is there. The 5 s limit
        // holds for each wait, not for the answer as a whole.
        while (!session.canReadLine()) {
            if (!session.waitForReadyRead(5000)) {
                std::fprintf(stderr, "no answer to command %d\n", i);
                return {};
            }
        }
        const QByteArray answer = session.readLine().trimmed();
        if (answer != "ok " + valueText(i)) {
            std::fprintf(stderr, "command %d answered %s\n", i, answer.constData());
            return {};
        }
        times.push_back(Milliseconds(Clock::now() - sent).count());
    }
    total = Milliseconds(Clock::now() - start).count();
    // End of input comes after the total is taken, so the session's shutdown is not counted.
    session.closeWriteChannel();
    session.waitForFinished(5000);
    return times;
}

// Each time runs from before the launch to the process's exit, so it includes starting and ending
// a program. As above, a failure returns an empty list and leaves `total` as it was.
std::vector<double> separateProcesses(VirtualBoard& board, double& total) {
    std::vector<double> times;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < Values; ++i) {
        const Clock::time_point begun = Clock::now();
        QProcess send;
        send.start(ONDAVEL_CLI,
                   {"send", "-p", board.portPath(), QString::fromLatin1(valueText(i))});
        if (!send.waitForFinished(5000) || send.exitCode() != 0) {
            std::fprintf(stderr, "send %d failed\n", i);
            return {};
        }
        times.push_back(Milliseconds(Clock::now() - begun).count());
    }
    total = Milliseconds(Clock::now() - start).count();
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    VirtualBoard board;
    board.answerAheadOfOrdinaryWork();
    double sessionTotal = 0;
    const std::vector<double> session = throughOneSession(board, sessionTotal);
    board.clearFrames();
    double processTotal = 0;
    const std::vector<double> processes = separateProcesses(board, processTotal);
    // median() and max_element below need at least one time each.
    if (session.empty() || processes.empty())
        return 1;
    const double worst = *std::max_element(session.begin(), session.end());
    std::printf("one session: %d values in %.0f ms, median %.3f ms, worst %.3f ms\n", Values,
                sessionTotal, median(session), worst);
    std::printf("separate processes: %d values in %.0f ms, median %.3f ms\n", Values, processTotal,
                median(processes));
    // The divisions by 1000 turn milliseconds into seconds; they are not a mean per value.
    tableRow("ondavel-cli session, 1000 send commands through one process (pseudo-terminal)",
             "1000 values in under 2 s",
             "%.2f s in all, median %.3f ms, worst %.3f ms a command; 1000 separate sends: "
             "%.2f s, median %.1f ms",
             sessionTotal / 1000, median(session), worst, processTotal / 1000, median(processes));
    return 0;
}
