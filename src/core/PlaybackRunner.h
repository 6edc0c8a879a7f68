// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"
#include "core/PlayRecord.h"
#include "core/Sequencer.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class OutputModel;

// The window's playback without a window: whether a play may start under the profile's rules,
// starting and stopping it on the sequencer, each step that falls due put on the outputs model and
// handed to the window's output, and the record of the last continuous play. It reads the steps,
// never edits them. Its clock is passed in, so a test can play with a fake one.
class PlaybackRunner : public QObject {
    Q_OBJECT
public:
    // Microseconds on a monotonic clock.
    using Clock = std::function<qint64()>;
    // Puts a value on the board; returns the profile's refusal, nothing sent, or empty. A write
    // that fails throws, and the exception goes on to the caller of the step.
    using Output = std::function<QString(OutputValue)>;

    PlaybackRunner(Sequencer& sequencer, OutputModel& outputs, Output output,
                   Clock clock = steadyClock(), QObject* parent = nullptr);
    static Clock steadyClock();

    // The profile plays are checked against, and whose names the refusals use.
    void setProfile(const BoardProfile& profile) { profile_ = profile; }

    // Each start is checked first: a refused play is said by playRefused and nothing starts.
    // Continuous play from step 1, once; again and again; from step `from` once.
    bool playContinuous();
    bool playLoop();
    bool playFrom(qint32 from);
    // One step by hand; a play starting this way is checked only for outputs of one group on
    // together, as it lasts as long as the user takes.
    bool playNextStep();
    // Ends any play; true when it was one a fault had halted. The record of a play stopped this
    // way stays open until finishRecord(), so that what the stop sends (the safe value) is in it.
    bool stop();

    // The sequencer's step falls due: on the outputs model, recorded, then sent.
    void outputStep(int number, OutputValue value);
    // The step whose frame is being written; 0 between steps.
    int stepOnTheLine() const { return stepOnTheLine_; }

    // The record follows the sequencer's mode: begun when continuous play starts, finished when
    // it stops however it stops.
    void followMode(Sequencer::Mode mode);
    void finishRecord();
    bool playRecorded() const { return lastPlay_.isFinished(); }
    const PlayRecord& lastPlay() const { return lastPlay_; }
    // What the board link reports, taken into the record of a continuous play as it comes.
    // A frame went out on the line just now, any frame: `hold` is how long the plan of its
    // command held it back after the command (a dead time; zero for a frame sent at once), none
    // for a frame of no command (a turn-off at a maximum on-time). The frames of a step, from
    // the step's time until its value is out, count against the step's due time plus their
    // hold; any other is in the timeline alone.
    void recordFrame(OutputValue value, std::optional<std::chrono::nanoseconds> hold);
    void recordAnswer();
    void recordFault(const QString& text);

signals:
    // A play was refused for a fault of the sequence, said in `text` with the channels' names.
    void playRefused(const QString& text);
    // The profile refused the frame of a step: `text` names the step and the rule.
    void stepRefused(const QString& text);
    // The step's number is to be shown: step by step before its frame goes out, in continuous
    // play once it has gone.
    void stepNumberShown(int number);
    // The step's frame has gone out.
    void stepSent(int number);

private:
    enum class Pacing { Timed, ByHand };
    // The first fault of a play from step `from`, `passes` times (0: a loop), or empty.
    QString refusal(qint32 from, int passes, Pacing pacing) const;
    bool mayPlay(qint32 from, int passes, Pacing pacing = Pacing::Timed);
    // The clock of the record starts just before the sequencer's timer, so that no step can
    // seem due before it was.
    void startClock();
    qint64 playTimeUs() const;

    Sequencer& sequencer_;
    OutputModel& outputs_;
    Output output_;
    Clock clock_;
    BoardProfile profile_;
    int stepOnTheLine_ = 0;
    std::optional<qint64> playStartUs_;
    PlayRecord lastPlay_;
    bool recording_ = false;
    bool stoppingByHand_ = false;
    // The step of a continuous play whose frames are going out: due when, its value, and how
    // many of its frames have gone; none once its value is out.
    struct StepOnItsWay {
        qint64 dueUs = 0;
        OutputValue value = 0;
        int framesSent = 0;
    };
    std::optional<StepOnItsWay> stepOnItsWay_;
    qint64 stepsDue_ = 0;
};
