// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "VcdReaders.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace {

// A program of the readers' packages, run to its end; its standard output, or an error.
QByteArray runReader(const QString& name, const QStringList& arguments, QString& error) {
    // A reader that is not on the PATH fails here with a plain message, before a process is tried.
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        error = name + QStringLiteral(" is missing: install the packages of "
                                      "tools/debian-packages.txt");
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is false for a program that could not be started as well as for one that
    // runs past two minutes, so both end here with the crashes and the non-zero exit codes.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // After a timeout the reader is still running: it is killed and waited for, so that no
        // child outlives the call.
        process.kill();
        process.waitForFinished();
        error = QStringLiteral("%1 %2 failed: %3")
                    .arg(name, arguments.join(u' '),
                         QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    // Both readers take a file they cannot make sense of without failing; a word of theirs
    // on standard error is the only sign.
    if (const QByteArray said = process.readAllStandardError(); !said.trimmed().isEmpty()) {
        error = QStringLiteral("%1 said: %2").arg(name, QString::fromLocal8Bit(said));
        return {};
    }
    // `error` is written on failure alone, and the callers take an empty one for success, so it
    // has to be empty on the way in.
    return process.readAllStandardOutput();
}

} // namespace

// One wire "a" that starts at 0, rises at 5 and closes at 9 gives "wires a", "initial 0", "5 a 1"
// and "end 9".
QStringList WireTimeline::lines() const {
    QStringList out;
    out << QStringLiteral("wires %1").arg(wires.join(u' '));
    QStringList levels;
    for (int level : initial)
        levels << QString::number(level);
    out << QStringLiteral("initial %1").arg(levels.join(u' '));
    for (const Edge& edge : edges)
        out << QStringLiteral("%1 %2 %3").arg(edge.time).arg(edge.wire).arg(edge.level);
    out << QStringLiteral("end %1").arg(end);
    return out;
}

// The edges of `exact` must be in time order and name wires of its list, since each is looked up
// there, and `downsample` must not be zero.
WireTimeline sampledEvery(const WireTimeline& exact, qint64 downsample) {
    WireTimeline seen;
    seen.wires = exact.wires;
    // The division rounds down: an end of 45 at a downsample of 10 gives 4 samples, 0 to 3, and a
    // change at 41 falls in sample 4 and is left out.
    seen.end = exact.end / downsample;
    QList<int> levels = exact.initial;
    qsizetype next = 0;
    // Sample 0 shows the levels after every change inside it.
    while (next < exact.edges.size() && exact.edges[next].time / downsample == 0) {
        levels[exact.wires.indexOf(exact.edges[next].wire)] = exact.edges[next].level;
        ++next;
    }
    seen.initial = levels;
    while (next < exact.edges.size()) {
        const qint64 sample = exact.edges[next].time / downsample;
        if (sample >= seen.end)
            break;
        // The changes of one sample are applied together and then compared with the levels before
        // them. With a downsample of 10, a rise at 12 and a fall at 17 both land in sample 1 and
        // cancel out.
        const QList<int> before = levels;
        for (; next < exact.edges.size() && exact.edges[next].time / downsample == sample; ++next)
            levels[exact.wires.indexOf(exact.edges[next].wire)] = exact.edges[next].level;
        for (qsizetype wire = 0; wire < levels.size(); ++wire) {
            if (levels[wire] != before[wire])
                seen.edges.append({sample, exact.wires[wire], levels[wire]});
        }
    }
    return seen;
}

// Each row of the table is one sample. The rows "0,0", "1,0", "1,0" give the initial levels 0 0,
// one edge of the first wire at 1, and an end of 3.
WireTimeline readWithSigrok(const QString& path, qint64 downsample, QString& error) {
    const QByteArray csv = runReader(
        QStringLiteral("sigrok-cli"),
        {QStringLiteral("-I"), QStringLiteral("vcd:downsample=%1").arg(downsample),
         QStringLiteral("-i"), path, QStringLiteral("-O"), QStringLiteral("csv:label=channel")},
        error);
    WireTimeline read;
    if (!error.isEmpty())
        return read;
    QList<int> previous;
    for (const QByteArray& line : csv.split('\n')) {
        if (line.isEmpty() || line.startsWith(';') || line.startsWith("META "))
            continue;
        // The first line that is not skipped is the heading, with the channel names.
        if (read.wires.isEmpty()) {
            read.wires = QString::fromUtf8(line).split(u',');
            continue;
        }
        QList<int> levels;
        for (const QByteArray& field : line.split(','))
            levels << field.toInt();
        // The comparison below indexes this row, the previous one and the wires alike, so a row of
        // another length must stop here.
        if (levels.size() != read.wires.size()) {
            error = QStringLiteral("sigrok-cli gave a row of %1 fields for %2 wires: %3")
                        .arg(levels.size())
                        .arg(read.wires.size())
                        .arg(QString::fromUtf8(line));
            return read;
        }
        // `end` counts the rows taken so far, which makes it the number of the current sample too;
        // at 0 there is no previous row to compare with.
        if (read.end == 0) {
            read.initial = levels;
        } else {
            for (qsizetype wire = 0; wire < levels.size(); ++wire) {
                if (levels[wire] != previous[wire])
                    read.edges.append({read.end, read.wires[wire], levels[wire]});
            }
        }
        previous = levels;
        ++read.end;
    }
    return read;
}

// The intermediate file is written beside the input and stays there, so the folder has to be
// writable.
WireTimeline readThroughFst(const QString& path, QString& error) {
    WireTimeline read;
    const QString fst = path + QStringLiteral(".fst");
    runReader(QStringLiteral("vcd2fst"), {path, fst}, error);
    if (!error.isEmpty())
        return read;
    // The size is 0 for a missing file as well as for an empty one.
    if (QFileInfo(fst).size() == 0) {
        error = QStringLiteral("vcd2fst wrote nothing");
        return read;
    }
    const QByteArray vcd = runReader(QStringLiteral("fst2vcd"), {fst}, error);
    if (!error.isEmpty())
        return read;

    // The text, one word at a time: fst2vcd puts sections on lines of their own or not.
    const QList<QByteArray> words = vcd.simplified().split(' ');
    QHash<QByteArray, int> wireOf; // by identifier
    qint64 time = 0;
    bool body = false;
    std::map<qint64, std::map<int, int>> changes; // the last level of a wire at a time
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray& word = words[i];
        if (word == "$var" && i + 4 < words.size()) {
            // A declaration reads "$var wire 1 ! name $end": the identifier is three words on and
            // the name four.
            wireOf.insert(words[i + 3], int(read.wires.size()));
            read.wires << QString::fromUtf8(words[i + 4]);
            // Lands on the closing "$end", which the loop's own step then passes.
            i += 5;
        } else if (word == "$enddefinitions") {
            body = true;
            // A wire given no level at time 0 keeps -1, which cannot be mistaken for a 0 or a 1.
            read.initial = QList<int>(read.wires.size(), -1);
        } else if (!body || word == "$dumpvars" || word == "$end") {
            continue;
        } else if (word.startsWith('#')) {
            // The last time mark stands as the end even when no change follows it.
            time = word.mid(1).toLongLong();
            read.end = time;
        } else if ((word.startsWith('0') || word.startsWith('1')) && wireOf.contains(word.mid(1))) {
            // A second level at the same time replaces the first: "#5 1! 0!" leaves 0. The nested
            // maps also put the changes in time order, then in wire order.
            changes[time][wireOf.value(word.mid(1))] = word.front() - '0';
        } else {
            // An "x" level, a vector or an undeclared identifier is refused, so that nothing is
            // dropped unseen.
            error = QStringLiteral("fst2vcd gave back a word not understood: %1")
                        .arg(QString::fromUtf8(word));
            return read;
        }
    }
    // A level given again without a change makes no edge; levels at time 0 go to the initial ones
    // instead.
    QList<int> levels = read.initial;
    for (const auto& [at, wires] : changes) {
        for (const auto& [wire, level] : wires) {
            if (at == 0)
                read.initial[wire] = level;
            else if (levels[wire] != level)
                read.edges.append({at, read.wires[wire], level});
            levels[wire] = level;
        }
        if (at == 0)
            levels = read.initial;
    }
    return read;
}
