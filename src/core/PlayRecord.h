// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/RunFigures.h"
#include "core/VcdWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <vector>

// A continuous play of the window as it happened, told with plain times in microseconds from
// the moment the play was started: when each frame was due and when it went out, when the board
// answered, what went wrong. It keeps the frames for the plot of their lateness and for the run
// as a Value Change Dump with its answer wire, and takes the run's figures from RunFigures, the
// engine the programs use too, so that one run gives the same figures in the window and out of
// it.
//
// A step may go out as more than one frame: under a board profile, the others of a group off
// first, then the step's value the dead time later. Each is told as it left, the later ones
// with the time the plan gave them (the step's due time plus the hold), so that the hold is no
// lateness and every frame is in the timeline. A frame of no step (the safe value at the end, a
// turn-off at a maximum on-time) is in the timeline only.
//
// The wires are named from the profile the play ran under, as the programs name theirs.
//
// Bounded in memory: a loop may play for days. The first KeptFrames frames are kept one by one
// (64 passes of a full table, 2 MiB); the frames after them still count in the figures, while
// the plot and the timeline cover the kept frames, and the timeline says where it stops.
class PlayRecord {
public:
    static constexpr std::size_t KeptFrames = RunFigures::KeptLateness;
    static constexpr int KeptFaults = 64;

    struct Frame {
        qint64 dueUs = 0;
        qint64 sentUs = 0;
        qint64 answerUs = -1; // none yet
        OutputValue value = 0;
        enum class Kind {
            StepStart, // the first frame of its step
            Held,      // one the plan held back after it
            NoStep,    // a frame of no step: no due time, no lateness
        };
        Kind kind = Kind::StepStart;
        qint64 latenessUs() const { return sentUs - dueUs; }
    };

    PlayRecord() = default;
    // `initial`: the value on the line when the play started; `names`: the channels' names in
    // the profile of the play, for the timeline's wires.
    PlayRecord(int stepMs, OutputValue initial, const VcdWriter::ChannelNames& names = {});

    int stepMs() const { return stepMs_; }

    // A step's first frame went out at `sentUs`; the step was due at `dueUs`.
    void stepSent(qint64 dueUs, qint64 sentUs, OutputValue value);
    // Another frame of the last step went out at `sentUs`; the plan gave it `dueUs` (the step's
    // due time plus the hold before it).
    void frameSent(qint64 dueUs, qint64 sentUs, OutputValue value);
    // A frame of no step went out at `sentUs`: the timeline shows it, the figures leave it out.
    void otherFrameSent(qint64 sentUs, OutputValue value);
    // The board answered the last frame that went out.
    void answered(qint64 atUs);
    void fault(qint64 atUs, const QString& text);
    // The play ended: nothing more is recorded.
    void finish(qint64 atUs);
    bool isFinished() const { return finished_; }

    qint64 steps() const { return figures_.steps(); }
    const std::vector<Frame>& frames() const { return frames_; }
    const RunFigures& figures() const { return figures_; }

    // "12 pas, retard médian 0,02 ms, pire 0,9 ms, réponse la plus lente 3,4 ms, dérive 0,01 ms"
    QString figuresText() const { return figures_.text(); }
    // The run as a timeline with the answer wire; every fault as a comment.
    QByteArray vcd(const QDateTime& date = QDateTime::currentDateTimeUtc()) const;

private:
    struct Fault {
        qint64 atUs;
        QString text;
    };

    void add(qint64 dueUs, qint64 sentUs, OutputValue value, Frame::Kind kind);

    int stepMs_ = 0;
    OutputValue initial_ = 0;
    VcdWriter::ChannelNames names_;
    std::vector<Frame> frames_;
    // Every frame that went out, kept or not.
    qint64 framesSent_ = 0;
    std::vector<Fault> faults_;
    RunFigures figures_;
    qint64 lastSentUs_ = -1;
    bool lastAnswered_ = true;
    qint64 endUs_ = 0;
    bool finished_ = false;
};
