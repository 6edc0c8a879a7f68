// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/RunFigures.h"
#include "core/VcdWriter.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// A run as it happened, told by whoever plays it, with every time counted from the moment its
// first frame went out: its timeline (a Value Change Dump with the answer wire, handed to a sink
// after each event, so that a run cut short leaves what the sink wrote readable up to that
// moment) and its figures. A frame that went out half a step later than the plan gave it, or
// more, is said in the timeline, where an edge stands nearer the next step's time than its own;
// a hold the plan made (a dead time) is no lateness.
class RunRecord {
public:
    using Duration = std::chrono::nanoseconds;
    // Puts bytes at the end of the record; the system's error number of a failure, or 0.
    using Sink = std::function<int(QByteArrayView)>;

    struct Start {
        OutputValue first = 0; // the first frame's value: every channel's level at time 0
        Duration step{};
        // Without a sink, the figures only.
        Sink sink;
        VcdWriter::ChannelNames names;
    };

    explicit RunRecord(Start start);

    // Step `step` of pass `pass` went out at `at` (its first frame); it was due at `due`.
    void stepSent(int step, int pass, Duration due, Duration at);
    // Another frame of that step, which the plan held back (a dead time), went out at `at`; the
    // plan gave it `due`, the step's due time plus the hold.
    void heldFrameSent(int step, int pass, Duration due, Duration at);
    // A frame went out at `at` (a step's, or any other such as a final value).
    void frameSent(Duration at, OutputValue value);
    // The board answered 'U' at `at`, `delay` after its frame went out.
    void answered(Duration at, Duration delay);
    // Something went wrong or ended the run; said once, however often it is told.
    void note(Duration at, const QString& text);
    // The closing time; nothing more is recorded after it.
    void finish(Duration at);

    const RunFigures& figures() const { return figures_; }
    // The first failure of the sink, after which nothing more was handed to it; 0: none.
    int writeError() const { return writeError_; }

private:
    static qint64 microseconds(Duration at);
    void sayIfLate(int step, int pass, Duration lateness, Duration at);
    void flush();

    Duration step_;
    Sink sink_;
    std::optional<VcdWriter> writer_;
    RunFigures figures_;
    QStringList notes_;
    bool finished_ = false;
    int writeError_ = 0;
};
