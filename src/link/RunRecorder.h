// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/RunFigures.h"
#include "core/VcdWriter.h"
#include "link/SequencePlay.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One play as it happened, taken from the board session it plays on: every frame that went out
// (the final value's too) and every 'U' that came back, at their times on the monotonic clock
// from the moment the play's first frame went out, with the faults said as comments; and the
// run's figures. The timeline is handed to a sink after each event, so that a run cut short
// leaves whatever the sink wrote readable up to that moment.
class RunRecorder : public QObject {
    Q_OBJECT
public:
    using Clock = SequencePlay::Clock;
    // Puts bytes at the end of the record; the system's error number of a failure, or 0.
    using Sink = std::function<int(QByteArrayView)>;

    // The next play of `play`, from its first frame to its end. Without a sink, the figures
    // only.
    explicit RunRecorder(SequencePlay& play, Sink sink = {},
                         const VcdWriter::ChannelNames& names = {}, QObject* parent = nullptr);

    const RunFigures& figures() const { return figures_; }
    // The play's first frame went out.
    bool started() const { return started_; }
    // The play has ended and its record is closed.
    bool isFinished() const { return finished_; }
    // The first failure of the sink, after which nothing more was handed to it; 0: none.
    int writeError() const { return writeError_; }

signals:
    // The play has ended, and what was recorded of it has gone to the sink.
    void finished();

private:
    void onStepSent(qint64 frame, Clock::time_point due, Clock::time_point writtenAt);
    void onFrameSent(OutputValue value, Clock::time_point at);
    void onAnswerTaken(Clock::time_point at, Clock::duration delay);
    void onFrameEnded(const BoardSession::Result& result);
    void onPlayEnded(const SequencePlay::Ending& ending);
    void comment(Clock::time_point at, const QString& text);
    qint64 microsecondsAt(Clock::time_point at) const;
    void flush();

    SequencePlay& play_;
    Sink sink_;
    VcdWriter::ChannelNames names_;
    std::optional<VcdWriter> writer_;
    RunFigures figures_;
    Clock::time_point origin_;
    QStringList faultsSaid_;
    bool started_ = false;
    bool finished_ = false;
    int writeError_ = 0;
};
