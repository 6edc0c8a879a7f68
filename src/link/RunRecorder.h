// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/RunRecord.h"
#include "link/SequencePlay.h"

#include <QObject>

#include <optional>

// The record of one play, taken from the board session it plays on: every frame that went out
// (the final value's too, and both frames of a step held back for a dead time, each against the
// time the plan gave it) and every 'U' that came back, at their times on the monotonic clock
// from the moment the play's first frame went out, with the faults and the end said as notes;
// the record itself is a RunRecord.
class RunRecorder : public QObject {
    Q_OBJECT
public:
    using Clock = SequencePlay::Clock;
    using Sink = RunRecord::Sink;

    // The next play of `play`, from its first frame to its end. Without a sink, the figures
    // only.
    explicit RunRecorder(SequencePlay& play, Sink sink = {},
                         const VcdWriter::ChannelNames& names = {}, QObject* parent = nullptr);

    // The play's first frame went out.
    bool started() const { return record_.has_value(); }
    // The play has ended and its record is closed.
    bool isFinished() const { return finished_; }
    // Before started(), the figures of nothing.
    const RunFigures& figures() const;
    // The first failure of the sink, after which nothing more was handed to it; 0: none.
    int writeError() const { return record_ ? record_->writeError() : 0; }

signals:
    // The play has ended, and what was recorded of it has gone to the sink.
    void finished();

private:
    void onStepSent(qint64 frame, OutputValue value, Clock::time_point due,
                    Clock::time_point writtenAt);
    void onHeldFrameSent(qint64 frame, Clock::time_point due, Clock::time_point writtenAt);
    void onPlayEnded(const SequencePlay::Ending& ending);
    RunRecord::Duration sinceStart(Clock::time_point at) const { return at - origin_; }

    SequencePlay& play_;
    Sink sink_;
    VcdWriter::ChannelNames names_;
    std::optional<RunRecord> record_;
    Clock::time_point origin_;
    bool finished_ = false;
};
