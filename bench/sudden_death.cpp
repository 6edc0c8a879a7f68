// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A save killed at any moment: a child process saves a 1024-step sequence over and over, two
// contents in turn, and is killed with SIGKILL after a random delay, a few hundred times. After
// each kill the file and its backup must each read as one of the two sequences, whole (never a
// mix, never empty), and nothing else may be left in the folder. Prints the counts; a power cut
// is not played here (the page cache survives a killed process), the order of the syncs that it
// needs is checked by tst_disk_faults.

#include "StepsOfValues.h"
#include "TableRow.h"
#include "core/SequenceFile.h"
#include "core/SequenceSave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Kills = 300;
constexpr qint64 TimeLimitMs = 60000;

QByteArray sequenceOf(int seed) {
    QList<int> values;
    for (int step = 0; step < StepTable::MaxSteps; ++step)
        values << (step * 37 + seed) % 1024;
    return SequenceFile::write(stepsOfValues(values));
}

const QByteArray First = sequenceOf(1);
const QByteArray Second = sequenceOf(2);

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whole and valid: one of the two sequences, read as the window reads it.
bool intact(const QString& path) {
    const SequenceFile::ReadResult read = SequenceFile::read(path);
    const QByteArray content = contentOf(path);
    return read.verdict == SequenceFile::Verdict::Valid &&
           int(read.steps.size()) == StepTable::MaxSteps && (content == First || content == Second);
}

// Says "s" on the pipe once started, then "d" after each save done.
[[noreturn]] void saveForever(const QString& path, int pipe) {
    if (write(pipe, "s", 1) != 1)
        _exit(2);
    for (unsigned turn = 0;; ++turn) {
        if (SequenceFile::save(path, turn % 2 ? First : Second) != SequenceFile::SaveFailure::None)
            _exit(1);
        if (write(pipe, "d", 1) != 1)
            _exit(2);
    }
}

// The median time of a save here, in microseconds.
int saveTimeUs(const QString& path) {
    std::vector<qint64> times;
    QElapsedTimer clock;
    for (int run = 0; run < 21; ++run) {
        clock.start();
        SequenceFile::save(path, run % 2 ? First : Second);
        times.push_back(clock.nsecsElapsed() / 1000);
    }
    std::sort(times.begin(), times.end());
    return int(times[times.size() / 2]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--save-forever") == 0)
        saveForever(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seq.txt"));
    const QString backup = SequenceFile::backupPath(path);
    if (SequenceFile::save(path, First) != SequenceFile::SaveFailure::None ||
        SequenceFile::save(path, First) != SequenceFile::SaveFailure::None) {
        std::fprintf(stderr, "the first saves failed\n");
        return 1;
    }
    const QByteArray pathBytes = QFile::encodeName(path);

    const int saveUs = saveTimeUs(dir.filePath(QStringLiteral("calibration.txt")));
    QFile::remove(dir.filePath(QStringLiteral("calibration.txt")));
    QFile::remove(dir.filePath(QStringLiteral("calibration.BAK")));
    std::printf("a save takes %d us here (median of 21)\n", saveUs);

    int kills = 0, fileIntact = 0, backupIntact = 0, leftOver = 0, failedSaves = 0;
    long savesDone = 0;
    QElapsedTimer clock;
    clock.start();
    while (kills < Kills && clock.elapsed() < TimeLimitMs) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return 1;
        const QByteArray pipeText = QByteArray::number(pipe[1]);
        const pid_t child = fork();
        if (child == 0) {
            close(pipe[0]);
            execl(argv[0], argv[0], "--save-forever", pathBytes.constData(), pipeText.constData(),
                  nullptr);
            _exit(127);
        }
        close(pipe[1]);
        char said = 0;
        if (read(pipe[0], &said, 1) != 1 || said != 's')
            ++failedSaves;
        // Saving back to back from now on: any moment is inside a save, and the delay spans a few
        // of them.
        usleep(useconds_t(QRandomGenerator::global()->bounded(0, 4 * saveUs + 1)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status))
            ++failedSaves;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(pipe[0], buffer, sizeof buffer)) > 0)
            savesDone += std::count(buffer, buffer + count, 'd');
        close(pipe[0]);
        ++kills;
        const bool file = intact(path);
        const bool kept = intact(backup);
        fileIntact += file;
        backupIntact += kept;
        const QStringList files =
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        if (!file || !kept || files.size() != 2)
            std::printf("kill %d: file %s, backup %s, in the folder: %s\n", kills,
                        file ? "intact" : "BROKEN", kept ? "intact" : "BROKEN",
                        qPrintable(files.join(u' ')));
        // Removed once counted, so that each kill's leftovers count once, not at every kill after.
        for (const QString& name : files) {
            if (name != u"seq.txt" && name != u"seq.BAK") {
                QFile::remove(dir.filePath(name));
                ++leftOver;
            }
        }
    }
    std::printf("%d kills in %lld ms; %ld saves done between them\n", kills, clock.elapsed(),
                savesDone);
    tableRow("Sudden death: saves of 1024 steps killed with SIGKILL at random moments",
             "every file and backup whole (old or new), nothing left behind",
             "%d kills inside saves (%ld saves done between them): file intact %d, backup "
             "intact %d, temporary files left %d, saving children that failed %d",
             kills, savesDone, fileIntact, backupIntact, leftOver, failedSaves);
    return fileIntact == kills && backupIntact == kills && leftOver == 0 ? 0 : 1;
}
