// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-cli play against the virtual board: 200 steps at 100 ms and at 10 ms, how far apart the
// frames arrive at the board against the step duration, and how long after the command starts
// its first frame arrives; the same at 10 ms with and without --record; then 20 runs at 10 ms
// beside two CPU hogs, and how they end.
#include "TableRow.h"
#include "VirtualBoard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Steps = 200;
constexpr int StartRuns = 10;

using Clock = VirtualBoard::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every step differs from the one before, so that each is a change of the outputs.
QByteArray sequence(int steps) {
    QByteArray bytes;
    for (int i = 0; i < steps; ++i)
        bytes += QByteArray::number((i * 0x155 + 1) & 0x3FF, 2).rightJustified(10, '0') + "\r\n";
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Play {
    bool ok = false;
    int exitCode = -1;
    QByteArray err;
    std::vector<Clock::time_point> frames;
    Clock::time_point start;
};

Play play(VirtualBoard& board, const QString& file, int stepMs, const QStringList& more = {}) {
    board.clearFrames();
    QProcess cli;
    Play result;
    result.start = Clock::now();
    cli.start(ONDAVEL_CLI,
              QStringList{"play", "-p", board.portPath(), "--step", QString::number(stepMs)} +
                  more + QStringList{file});
    const bool finished = cli.waitForFinished(Steps * stepMs * 2 + 10'000);
    result.exitCode = finished ? cli.exitCode() : -1;
    result.err = cli.readAllStandardError();
    if (!finished)
        cli.kill();
    if (result.exitCode != 0) {
        std::fprintf(stderr, "ondavel-cli play failed: %s\n", result.err.constData());
        return result;
    }
    for (int i = 0; i < board.frameCount(); ++i)
        result.frames.push_back(board.frameTime(i));
    result.ok = true;
    return result;
}

struct Spread {
    double medianError, worstError, drift, firstFrame;
};

constexpr int LoadedRuns = 20;
constexpr int LoadedStepMs = 10;

// Two processes that take a core each for as long as they live, as `yes > /dev/null` does.
class CpuHogs {
public:
    CpuHogs() {
        for (QProcess& hog : hogs_) {
            hog.setStandardOutputFile(QProcess::nullDevice());
            hog.start(QStringLiteral("yes"), {});
            hog.waitForStarted();
        }
    }
    ~CpuHogs() {
        for (QProcess& hog : hogs_) {
            hog.kill();
            hog.waitForFinished();
        }
    }
    CpuHogs(const CpuHogs&) = delete;
    CpuHogs& operator=(const CpuHogs&) = delete;

private:
    QProcess hogs_[2];
};

Spread spreadOf(const Play& run, int stepMs) {
    std::vector<double> errors;
    for (std::size_t i = 1; i < run.frames.size(); ++i)
        errors.push_back(Milliseconds(run.frames[i] - run.frames[i - 1]).count() - stepMs);
    std::vector<double> sizes(errors.size());
    std::transform(errors.begin(), errors.end(), sizes.begin(),
                   [](double e) { return std::abs(e); });
    const double span = Milliseconds(run.frames.back() - run.frames.front()).count();
    const Spread spread{median(sizes), *std::max_element(sizes.begin(), sizes.end()),
                        span - double(errors.size()) * stepMs,
                        Milliseconds(run.frames.front() - run.start).count()};
    std::printf("  %d steps at %d ms, frames as the board reads them:\n", int(run.frames.size()),
                stepMs);
    std::printf("    median error      %7.3f ms (signed %+.3f)\n", spread.medianError,
                median(errors));
    std::printf("    worst error       %7.3f ms (%+.3f .. %+.3f)\n", spread.worstError,
                *std::min_element(errors.begin(), errors.end()),
                *std::max_element(errors.begin(), errors.end()));
    std::printf("    total drift       %+7.3f ms over %d intervals\n", spread.drift,
                int(errors.size()));
    std::printf("    start to frame 1  %7.3f ms\n", spread.firstFrame);
    return spread;
}

} // namespace

// The machine's load while the figures were taken: other work on the cores delays the program
// and the board's reading thread alike.
QByteArray loadAverage() {
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0) : "?";
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    VirtualBoard board;
    QTemporaryDir dir;
    const QString steps = dir.filePath("steps.txt");
    const QString oneStep = dir.filePath("one.txt");
    if (!writeFile(steps, sequence(Steps)) || !writeFile(oneStep, sequence(1)))
        return 1;

    std::printf("ondavel-cli play: intervals at the virtual board (load average %s)\n",
                loadAverage().constData());
    // A board of its own answers within a few milliseconds whatever the computer does; the
    // virtual one shares the machine with everything else, and is put ahead of it to stand for
    // one, so that the figures are the program's.
    const bool boardAhead = board.answerAheadOfOrdinaryWork();
    std::printf("  the board's thread in the real-time class: %s\n", boardAhead ? "yes" : "no");
    std::vector<double> starts;
    for (const int stepMs : {100, 10}) {
        // A virtual machine can hold the board's pseudo-terminal back for several milliseconds
        // now and then; at short steps that makes an answer late, which ends the play (exit 5)
        // as it must. Such runs are counted and the play taken again, a few times at most.
        constexpr int Tries = 5;
        int lateRuns = 0;
        Play run = play(board, steps, stepMs);
        while (run.exitCode == 5 && lateRuns + 1 < Tries) {
            ++lateRuns;
            run = play(board, steps, stepMs);
        }
        if (run.exitCode == 5)
            ++lateRuns;
        char measure[128];
        std::snprintf(measure, sizeof measure,
                      "ondavel-cli play intervals at %d ms, 200 steps, at the board", stepMs);
        if (!run.ok || run.frames.size() != std::size_t(Steps)) {
            tableRow(measure, "median error under 0.1 ms, worst under 1 ms",
                     "no run completed in %d tries (load %s; exit %d)", Tries,
                     loadAverage().constData(), run.exitCode);
            continue;
        }
        const Spread spread = spreadOf(run, stepMs);
        starts.push_back(spread.firstFrame);
        tableRow(measure, "median error under 0.1 ms, worst under 1 ms",
                 "median error %.3f ms, worst %.3f ms, drift %+.2f ms (load %s; runs ended "
                 "by a late answer before this one: %d)",
                 spread.medianError, spread.worstError, spread.drift, loadAverage().constData(),
                 lateRuns);
    }

    // The record written as the play goes, against the same play without it: runs taken in
    // turns, so that a change of the machine's load falls on both alike.
    {
        constexpr int Pairs = 5;
        const QString record = dir.filePath("run.vcd");
        std::vector<double> medians[2], worsts[2];
        int ended[2] = {0, 0};
        for (int i = 0; i < Pairs; ++i) {
            for (const int recorded : {0, 1}) {
                const Play run = play(board, steps, LoadedStepMs,
                                      recorded ? QStringList{"--record", record} : QStringList{});
                if (!run.ok || run.frames.size() != std::size_t(Steps)) {
                    ++ended[recorded];
                    continue;
                }
                std::printf("  %s --record:\n", recorded ? "with" : "without");
                const Spread spread = spreadOf(run, LoadedStepMs);
                medians[recorded].push_back(spread.medianError);
                worsts[recorded].push_back(spread.worstError);
            }
        }
        if (medians[0].empty() || medians[1].empty()) {
            tableRow("ondavel-cli play at 10 ms, 200 steps, without / with --record",
                     "the same intervals with the record as without",
                     "too few runs completed (ended early: %d without, %d with; load %s)", ended[0],
                     ended[1], loadAverage().constData());
        } else {
            tableRow("ondavel-cli play at 10 ms, 200 steps, without / with --record",
                     "the same intervals with the record as without",
                     "median error %.3f / %.3f ms, worst %.3f / %.3f ms (medians of %d / %d runs; "
                     "ended early %d / %d; load %s)",
                     median(medians[0]), median(medians[1]), median(worsts[0]), median(worsts[1]),
                     int(medians[0].size()), int(medians[1].size()), ended[0], ended[1],
                     loadAverage().constData());
        }
    }

    // Beside two CPU hogs: how each run ends, and the worst interval at the board.
    {
        int done = 0, noAnswer = 0, lateAnswer = 0, other = 0;
        double worst = 0, medianSum = 0;
        std::printf("  %d runs of %d steps at %d ms beside two CPU hogs:\n", LoadedRuns, Steps,
                    LoadedStepMs);
        QByteArray load;
        {
            const CpuHogs hogs;
            for (int i = 0; i < LoadedRuns; ++i) {
                const Play run = play(board, steps, LoadedStepMs);
                if (run.ok && run.frames.size() == std::size_t(Steps)) {
                    ++done;
                    const Spread spread = spreadOf(run, LoadedStepMs);
                    worst = std::max(worst, spread.worstError);
                    medianSum += spread.medianError;
                } else if (run.exitCode == 5 && run.err.contains("trop tard")) {
                    ++lateAnswer;
                } else if (run.exitCode == 5) {
                    ++noAnswer;
                } else {
                    ++other;
                }
            }
            load = loadAverage();
        }
        std::printf("    completed %d, ended by no answer %d, by a late answer %d, other %d\n",
                    done, noAnswer, lateAnswer, other);
        tableRow("ondavel-cli play at 10 ms, 200 steps, 20 runs beside two CPU hogs",
                 "no run ended by a missing answer; worst interval beside the quiet one",
                 "%d completed, %d ended by no answer, %d by an answer later than the next step, "
                 "%d otherwise; worst error %.3f ms, mean of the medians %.3f ms (quiet: see the "
                 "row above; load %s)",
                 done, noAnswer, lateAnswer, other, worst, done > 0 ? medianSum / done : 0.0,
                 load.constData());
    }

    // The start on its own: a one-step play, many times over.
    for (int i = 0; i < StartRuns; ++i) {
        const Play run = play(board, oneStep, 4);
        if (!run.ok || run.frames.empty())
            return 1;
        starts.push_back(Milliseconds(run.frames.front() - run.start).count());
    }
    std::printf("  start to frame 1 over %d runs: median %.2f ms, worst %.2f ms\n",
                int(starts.size()), median(starts),
                *std::max_element(starts.begin(), starts.end()));
    tableRow("ondavel-cli play, command started to first frame at the board",
             "within 20 ms of start", "median %.1f ms, worst %.1f ms over %d runs", median(starts),
             *std::max_element(starts.begin(), starts.end()), int(starts.size()));
    return 0;
}
