// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/VcdWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <vector>

// A continuous play of the window as it happened, told with plain times in microseconds from
// the moment the play was started: when each step was due and when its frame went out, when the
// board answered, what went wrong. It gives the run's figures, the lateness of each step for a
// plot and the run as a Value Change Dump with its answer wire.
//
// Bounded in memory: a loop may play for days. The first KeptFrames frames are kept one by one
// (64 passes of a full table, 2 MiB); the frames after them still count in the number of steps,
// the worst lateness, the slowest answer and the drift, while the median, the plot and the
// timeline cover the kept frames, and the timeline says where it stops.
class PlayRecord {
public:
    static constexpr std::size_t KeptFrames = 65536;
    static constexpr int KeptFaults = 64;

    struct Frame {
        qint64 dueUs = 0;
        qint64 sentUs = 0;
        qint64 answerUs = -1; // none yet
        OutputValue value = 0;
        qint64 latenessUs() const { return sentUs - dueUs; }
    };

    PlayRecord() = default;
    // `initial`: the value on the line when the play started.
    PlayRecord(int stepMs, OutputValue initial);

    int stepMs() const { return stepMs_; }

    // A step's frame went out at `sentUs`; it was due at `dueUs`.
    void stepSent(qint64 dueUs, qint64 sentUs, OutputValue value);
    // The board answered the last frame that went out.
    void answered(qint64 atUs);
    void fault(qint64 atUs, const QString& text);
    // The play ended: nothing more is recorded.
    void finish(qint64 atUs);
    bool isFinished() const { return finished_; }

    qint64 steps() const { return steps_; }
    const std::vector<Frame>& frames() const { return frames_; }
    qint64 medianLatenessUs() const;
    qint64 worstLatenessUs() const { return worstLatenessUs_; }
    // The trend of the lateness over the run (least squares) times the run's length: how much
    // later its last step went than its first, the jitter of single steps set aside.
    qint64 driftUs() const;

    // "12 pas, retard médian 0,02 ms, pire 0,9 ms, réponse la plus lente 3,4 ms, dérive 0,01 ms"
    QString figuresText() const;
    // The run as a timeline with the answer wire; every fault as a comment.
    QByteArray vcd(const VcdWriter::ChannelNames& names = {},
                   const QDateTime& date = QDateTime::currentDateTimeUtc()) const;

private:
    struct Fault {
        qint64 atUs;
        QString text;
    };

    int stepMs_ = 0;
    OutputValue initial_ = 0;
    std::vector<Frame> frames_;
    std::vector<Fault> faults_;
    qint64 steps_ = 0;
    qint64 lastSentUs_ = -1;
    bool lastAnswered_ = true;
    qint64 worstLatenessUs_ = 0;
    qint64 slowestAnswerUs_ = -1; // -1: no answer came
    qint64 endUs_ = 0;
    bool finished_ = false;
    // Running sums of (due, lateness) in milliseconds, for the trend over every step.
    double sumDue_ = 0, sumLate_ = 0, sumDueSquares_ = 0, sumDueLate_ = 0;
    double firstDue_ = 0, lastDue_ = 0;
};
