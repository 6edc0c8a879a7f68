// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Sequencer.h"

#include "core/TimerEnabled.h"

#include <algorithm>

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

TableEdit Sequencer::make(StepSplice splice) {
    TableEdit edit(std::move(splice));
    apply(edit);
    return edit;
}

TableEdit Sequencer::appendStep() {
    if (!hasRoomFor(1))
        return {}; // the last step keeps its states
    return make({stepCount_ + 1, {}, {StepTable::Step{}}});
}

TableEdit Sequencer::removeLastStep() {
    const std::vector<StepTable::Step> last{table_.step(stepCount_)};
    if (stepCount_ > 1)
        return make({stepCount_, last, {}});
    if (last.front() == StepTable::Step{})
        return {};
    return make({1, last, {StepTable::Step{}}});
}

TableEdit Sequencer::paintCell(int col, int row, const QString& text) {
    if (row < 1 || row > stepCount_ || col < 1 || col > StepTable::ChannelCount)
        return {};
    const StepTable::Step before = table_.step(row);
    StepTable::Step after = before;
    after[std::size_t(col - 1)] = isChannelOn(text);
    if (after == before)
        return {};
    return make({row, {before}, {after}});
}

bool Sequencer::hasRoomFor(qsizetype count) const {
    return count <= StepTable::MaxSteps - stepCount_;
}

TableEdit Sequencer::insertSteps(qint32 row, const std::vector<StepTable::Step>& steps) {
    if (steps.empty() || !hasRoomFor(qsizetype(steps.size())))
        return {};
    return make({qBound(1, row, stepCount_ + 1), {}, steps});
}

TableEdit Sequencer::deleteSteps(const std::vector<qint32>& rows) {
    std::vector<qint32> going;
    for (qint32 row : rows)
        if (row >= 1 && row <= stepCount_)
            going.push_back(row);
    std::sort(going.begin(), going.end());
    going.erase(std::unique(going.begin(), going.end()), going.end());
    if (going.empty())
        return {};

    TableEdit edit;
    const bool everyStep = qsizetype(going.size()) == stepCount_;
    // Every step but the first goes; the first is then turned to zeros.
    if (everyStep)
        going.erase(going.begin());
    // From the last run of rows up, so that the rows of the runs above stay where they are.
    for (auto end = going.size(); end > 0;) {
        auto first = end - 1;
        while (first > 0 && going[first - 1] + 1 == going[first])
            --first;
        StepSplice splice{going[first], {}, {}};
        for (auto i = first; i < end; ++i)
            splice.removed.push_back(table_.step(going[i]));
        edit.add(std::move(splice));
        end = first;
    }
    if (everyStep && table_.step(1) != StepTable::Step{})
        edit.add(StepSplice{1, {table_.step(1)}, {StepTable::Step{}}});
    apply(edit);
    return edit;
}

std::vector<StepTable::Step> Sequencer::steps(const std::vector<qint32>& rows) const {
    std::vector<StepTable::Step> result;
    for (qint32 row : rows)
        if (row >= 1 && row <= stepCount_)
            result.push_back(table_.step(row));
    return result;
}

TableEdit Sequencer::load(const std::vector<StepTable::Step>& steps) {
    Q_ASSERT(!steps.empty() && steps.size() <= std::size_t(StepTable::MaxSteps));
    currentStep_ = 1;
    std::vector<StepTable::Step> before = table_.steps(stepCount_);
    if (before == steps)
        return {};
    return make({1, std::move(before), steps});
}

void Sequencer::apply(const TableEdit& edit) {
    const std::vector<StepSplice>& splices = edit.splices();
    if (splices.empty())
        return;
    // A cell painted: only that cell is shown again.
    if (splices.size() == 1 && splices.front().removed.size() == 1 &&
        splices.front().inserted.size() == 1) {
        const StepSplice& splice = splices.front();
        Q_ASSERT(table_.step(splice.row) == splice.removed.front());
        for (int col = 1; col <= StepTable::ChannelCount; ++col) {
            const bool on = splice.inserted.front()[std::size_t(col - 1)];
            if (on != splice.removed.front()[std::size_t(col - 1)]) {
                table_.setCell(col, splice.row, StepTable::channelText(on));
                emit cellChanged(col, splice.row);
            }
        }
        return;
    }
    std::vector<StepTable::Step> steps = table_.steps(stepCount_);
    for (const StepSplice& splice : splices) {
        const auto at = steps.begin() + (splice.row - 1);
        Q_ASSERT(std::equal(splice.removed.begin(), splice.removed.end(), at));
        const auto after = steps.erase(at, at + qsizetype(splice.removed.size()));
        steps.insert(after, splice.inserted.begin(), splice.inserted.end());
    }
    stepCount_ = table_.fill(steps);
    currentStep_ = qMin(currentStep_, stepCount_ + 1);
    emit tableChanged();
}

void Sequencer::startContinuous() {
    start(1, false);
}

void Sequencer::startContinuousFrom(qint32 from) {
    start(from, false);
}

void Sequencer::startLoop() {
    start(1, true);
}

void Sequencer::start(qint32 from, bool loop) {
    looping_ = loop;
    passes_ = 0;
    currentStep_ = qBound(1, from, stepCount_);
    // The first step comes with the first tick, one step duration from now.
    setTimerEnabled(timer_, true);
    setMode(Mode::Continuous);
}

void Sequencer::tick() {
    // No tick may run while this one reports or waits for the step to go out.
    setTimerEnabled(timer_, false);
    if (currentStep_ > stepCount_ && looping_) {
        // Step 1 comes in the place of the end, a step duration after the last.
        currentStep_ = 1;
        emit passEnded(++passes_);
    }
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
    looping_ = false;
    emit sequenceEnded();
    currentStep_ = 1;
    setTimerEnabled(timer_, false);
    setMode(Mode::Idle);
}

void Sequencer::stop() {
    looping_ = false;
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
