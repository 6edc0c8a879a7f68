// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The dead time of a group as the board sees it: a motor reversed 100 times through one
// `ondavel-cli session` (Voie 1, then Voie 2, in one group with a 50 ms dead time), each gap
// between the off-frame and the on-frame read at the virtual board; with the off-frame on time
// and 40 ms late (a slow adapter), quiet and beside two busy processes, in the ordinary
// scheduling class as a user without privileges runs it.
#include "TableRow.h"
#include "VirtualBoard.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int Reversals = 100;
constexpr int DeadTimeMs = 50;

using Milliseconds = std::chrono::duration<double, std::milli>;

struct Gaps {
    double least = 0;
    double median = 0;
    int under = 0; // gaps shorter than the dead time
};

// The gaps at the board, or none when the session failed.
std::optional<Gaps> reverse(const QString& profilePath, std::chrono::milliseconds late) {
    VirtualBoard board;
    board.answerAheadOfOrdinaryWork();
    QProcess session;
    session.start(ONDAVEL_CLI, {"session", "-p", board.portPath(), "--profile", profilePath,
                                "--answer-timeout", "500", "--no-realtime"});
    if (!session.waitForStarted(5000))
        return std::nullopt;
    std::vector<double> gaps;
    for (int i = 0; i <= Reversals; ++i) {
        const int first = board.frameCount();
        if (i > 0)
            board.delayFrame(first, late);
        const QByteArray value = i % 2 == 0 ? "001" : "002";
        session.write("send " + value + '\n');
        while (!session.canReadLine()) {
            if (!session.waitForReadyRead(5000)) {
                std::fprintf(stderr, "no answer to reversal %d\n", i);
                return std::nullopt;
            }
        }
        const QByteArray answer = session.readLine().trimmed();
        if (answer != "ok " + value) {
            std::fprintf(stderr, "reversal %d answered %s\n", i, answer.constData());
            return std::nullopt;
        }
        if (i > 0 && board.frameCount() >= first + 2)
            gaps.push_back(
                Milliseconds(board.frameTime(first + 1) - board.frameTime(first)).count());
    }
    session.closeWriteChannel();
    session.waitForFinished(5000);
    if (gaps.empty())
        return std::nullopt;
    std::sort(gaps.begin(), gaps.end());
    Gaps figures{gaps.front(), gaps[gaps.size() / 2], 0};
    figures.under =
        int(std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap < DeadTimeMs; }));
    return figures;
}

// Two processes that keep a core each busy for as long as they live.
std::vector<std::unique_ptr<QProcess>> busyProcesses() {
    std::vector<std::unique_ptr<QProcess>> busy;
    for (int i = 0; i < 2; ++i) {
        busy.push_back(std::make_unique<QProcess>());
        busy.back()->start("/bin/sh", {"-c", "while :; do :; done"});
        busy.back()->waitForStarted(5000);
    }
    return busy;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString profilePath = dir.filePath("profil.ini");
    QFile profile(profilePath);
    if (!dir.isValid() || !profile.open(QIODevice::WriteOnly) ||
        profile.write("[groupes]\nmoteur=1,2\n[securite]\ntemps_mort=50\n") < 0)
        return 1;
    profile.close();

    // "least/median (gaps under the dead time)" for each case.
    QByteArray figures;
    for (const bool loaded : {false, true}) {
        const auto busy = loaded ? busyProcesses() : decltype(busyProcesses()){};
        for (const int lateMs : {0, 40}) {
            const auto gaps = reverse(profilePath, std::chrono::milliseconds(lateMs));
            if (!gaps)
                return 1;
            const QString label = QStringLiteral("%1, off-frame %2 ms late")
                                      .arg(loaded ? "two busy processes" : "quiet")
                                      .arg(lateMs);
            std::printf("%s: least %.1f ms, median %.1f ms, %d of %d under %d ms\n",
                        label.toUtf8().constData(), gaps->least, gaps->median, gaps->under,
                        Reversals, DeadTimeMs);
            figures += QStringLiteral("%1%2 %3/%4 (%5)")
                           .arg(figures.isEmpty() ? "" : "; ", label)
                           .arg(gaps->least, 0, 'f', 1)
                           .arg(gaps->median, 0, 'f', 1)
                           .arg(gaps->under)
                           .toUtf8();
        }
        for (const auto& process : busy)
            process->kill();
        for (const auto& process : busy)
            process->waitForFinished(5000);
    }
    tableRow("Dead time at the board, 100 reversals in one group (50 ms) through a session: "
             "least/median ms (gaps under 50 ms)",
             "least gap 50 ms or more", "%s", figures.constData());
    return 0;
}
