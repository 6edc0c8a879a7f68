// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Sequencer.h"

#include "core/TimerEnabled.h"

Sequencer::Sequencer(QObject* parent) : QObject(parent) {
    // Not a QTimer: its ticks would come up to 1 ms late, a drift over a sequence.
    timer_.setInterval(DefaultStepDuration);
    connect(&timer_, &PlaybackTimer::timeout, this, &Sequencer::tick);
}

void Sequencer::setCurrentStep(qint32 step) {
    currentStep_ = step;
}

OutputValue Sequencer::stepValue(qint32 number) const {
    return valueOfStep(table_.step(number));
}

void Sequencer::setStepDuration(int milliseconds) {
    setTimerInterval(timer_, milliseconds);
}

void Sequencer::appendStep() {
    stepCount_ = table_.appendStep(stepCount_);
    emit tableChanged();
}

void Sequencer::removeLastStep() {
    stepCount_ = table_.removeLastStep(stepCount_);
    emit tableChanged();
}

bool Sequencer::paintCell(int col, int row, const QString& text) {
    if (row > stepCount_)
        return false;
    if (table_.cell(col, row) != text) {
        table_.setCell(col, row, text);
        emit cellChanged(col, row);
    }
    return true;
}

void Sequencer::load(const std::vector<StepTable::Step>& steps) {
    stepCount_ = table_.fill(steps);
    currentStep_ = 1;
    emit tableChanged();
}

void Sequencer::startContinuous() {
    currentStep_ = 1;
    // Step 1 comes with the first tick, one step duration from now.
    setTimerEnabled(timer_, true);
    setMode(Mode::Continuous);
}

void Sequencer::tick() {
    // No tick may run while this one reports or waits for the step to go out.
    setTimerEnabled(timer_, false);
    if (currentStep_ > stepCount_) {
        endSequence();
        return;
    }
    // Started again before the step goes out, so that the steps keep the step duration apart
    // however long the output takes. A halt while the step goes out stops it again.
    setTimerEnabled(timer_, true);
    outputCurrentStep();
}

void Sequencer::playNextStep() {
    setTimerEnabled(timer_, false);
    if (currentStep_ == 1)
        setMode(Mode::StepByStep);
    if (currentStep_ > stepCount_) {
        endSequence();
        return;
    }
    outputCurrentStep();
}

void Sequencer::outputCurrentStep() {
    stepAborted_ = false;
    emit stepDue(currentStep_, stepValue(currentStep_));
    if (!stepAborted_)
        ++currentStep_;
}

void Sequencer::endSequence() {
    emit sequenceEnded();
    currentStep_ = 1;
    setTimerEnabled(timer_, false);
    setMode(Mode::Idle);
}

void Sequencer::stop() {
    currentStep_ = 1;
    setTimerEnabled(timer_, false);
    setMode(Mode::Idle);
}

void Sequencer::halt() {
    setTimerEnabled(timer_, false);
    if (mode_ == Mode::Continuous)
        setMode(Mode::Halted);
}

void Sequencer::abortStep() {
    stepAborted_ = true;
    halt();
}

void Sequencer::setMode(Mode mode) {
    if (mode_ == mode)
        return;
    mode_ = mode;
    emit modeChanged(mode);
}
