// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/PlaybackTimer.h"
#include "core/StepTable.h"
#include "core/TableEdit.h"

#include <QObject>
#include <QString>

#include <vector>

// The automatic sequencer without a window: the step table and its editing, and the playback of
// its steps, continuous (one step per step duration, on its own timer) or step by step (one step
// per call). It says when a step is due; whoever owns it puts the step on the outputs.
class Sequencer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Idle,
        Continuous,
        StepByStep,
        // A missing answer or a failed step stopped continuous play; it ends with stop().
        Halted,
    };
    Q_ENUM(Mode)

    static constexpr int DefaultStepDuration = 1000;

    explicit Sequencer(QObject* parent = nullptr);

    const StepTable& table() const { return table_; }
    qint32 stepCount() const { return stepCount_; }
    // The number of the next step to output, 1 to stepCount() + 1.
    qint32 currentStep() const { return currentStep_; }
    // Where playback goes on from, as a playback left there would (1 to stepCount() + 1).
    void setCurrentStep(qint32 step);
    Mode mode() const { return mode_; }
    // The output value of step `number` (1..stepCount()).
    OutputValue stepValue(qint32 number) const;

    // The step duration in milliseconds; a new one leaves a running timer alone when it is the
    // duration it already has.
    int stepDuration() const { return timer_.interval(); }
    void setStepDuration(int milliseconds);
    // The step timer; its tick runs tick().
    PlaybackTimer& timer() { return timer_; }

    // ---- Editing ----
    // Each edit returns what it changed: apply() makes the change again, and the edit's
    // reversed() takes it back. An edit that changes nothing returns an empty one. Edits are
    // made while no playback runs.

    // A new step of zeros after the last one; at the limit nothing changes.
    TableEdit appendStep();
    // The last step goes; the only step is turned to zeros instead.
    TableEdit removeLastStep();
    // Paints a channel cell of a step; a row past the last step is left alone.
    TableEdit paintCell(int col, int row, const QString& text);
    // Whether `count` more steps fit in the table.
    bool hasRoomFor(qsizetype count) const;
    // The steps go before step `row`, the steps from there on move down; a row past the last
    // step adds them after it. Steps that do not fit change nothing.
    TableEdit insertSteps(qint32 row, const std::vector<StepTable::Step>& steps);
    // The given steps go (rows past the last step are ignored) and the steps after them move up.
    // When every step goes, one step of zeros stays: the table never has none.
    TableEdit deleteSteps(const std::vector<qint32>& rows);
    // The given steps in order, rows past the last step left out.
    std::vector<StepTable::Step> steps(const std::vector<qint32>& rows) const;
    // Replaces the table with the given steps (1..StepTable::MaxSteps) and rewinds playback.
    TableEdit load(const std::vector<StepTable::Step>& steps);
    // Makes an edit's change (again), or, given edit.reversed(), takes it back. The edit must
    // have been made on the table as it is now.
    void apply(const TableEdit& edit);

    // ---- Playback ----
    // Continuous play from step 1: the first step is due one step duration from now.
    void startContinuous();
    // The same from step `from` (1..stepCount()), once to the end.
    void startContinuousFrom(qint32 from);
    // Continuous play from step 1 that starts again at step 1 after the last step, without an
    // end, until stop() or a halt.
    void startLoop();
    // Whether the continuous play running (or halted) is a loop.
    bool isLooping() const { return looping_; }
    // One tick of continuous play: the next step is due, or the sequence has ended.
    void tick();
    // One press of step-by-step play: the next step is due, or the sequence has ended.
    void playNextStep();
    // Ends either mode: back to step 1, the timer off.
    void stop();
    // Continuous play stops where it is and stays locked until stop(); in another mode only the
    // timer is stopped.
    void halt();
    // Called from a slot of stepDue when the step could not be output: the step stays the next
    // one, and continuous play halts.
    void abortStep();

signals:
    // Step `number` is to go out now. In continuous play the timer already runs for the next one.
    void stepDue(int number, OutputValue value);
    void modeChanged(Sequencer::Mode mode);
    // The call after the last step: slots run (a box may be shown) before playback is rewound.
    void sequenceEnded();
    // A loop has played its last step and starts again; `passes` counts those played whole.
    void passEnded(int passes);
    void cellChanged(int col, int row);
    // Many cells changed at once (steps added, removed, inserted, deleted, loaded).
    void tableChanged();

private:
    void start(qint32 from, bool loop);
    void setMode(Mode mode);
    // Emits stepDue for the current step and advances unless the step was aborted.
    void outputCurrentStep();
    void endSequence();
    // Applies and returns an edit made of one splice.
    TableEdit make(StepSplice splice);

    StepTable table_;
    qint32 stepCount_ = 1;
    qint32 currentStep_ = 1;
    Mode mode_ = Mode::Idle;
    bool stepAborted_ = false;
    bool looping_ = false;
    int passes_ = 0;
    PlaybackTimer timer_;
};
