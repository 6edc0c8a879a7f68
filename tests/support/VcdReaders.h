// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A timeline of one-bit wires as a reader of a Value Change Dump gives it back, to be compared
// with what the file was meant to hold. Times are in the reader's units: microseconds, or
// samples of a reader that was asked to downsample.
struct WireTimeline {
    struct Edge {
        qint64 time = 0;
        QString wire;
        int level = 0;
    };
    QStringList wires;  // in the file's order
    QList<int> initial; // each wire's level at time 0
    QList<Edge> edges;  // after time 0, in time order, then the wires' order
    qint64 end = 0;     // the closing time, or the number of samples

    // One line per fact, so that a failed comparison says where the two part.
    QStringList lines() const;
};

// The timeline that a reader sampling every `downsample` µs sees of `exact`: at every sample,
// the levels after the last change at or before it; a pulse between two samples is not seen,
// nor a change at or after the closing time.
WireTimeline sampledEvery(const WireTimeline& exact, qint64 downsample);

// `sigrok-cli -I vcd:downsample=N -i FILE -O csv:label=channel`, its table turned back into
// edges. `error` says what went wrong; a missing sigrok-cli is an error, never a skip.
WireTimeline readWithSigrok(const QString& path, qint64 downsample, QString& error);

// `vcd2fst FILE OUT.fst`, then the FST read back by `fst2vcd` (both from GTKWave) and parsed.
WireTimeline readThroughFst(const QString& path, QString& error);
