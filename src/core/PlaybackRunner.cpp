// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlaybackRunner.h"

#include "core/BoardProfileInUse.h"
#include "core/OutputModel.h"
#include "core/SequenceCheck.h"

#include <chrono>

PlaybackRunner::PlaybackRunner(Sequencer& sequencer, OutputModel& outputs, Output output,
                               Clock clock, QObject* parent)
    : QObject(parent), sequencer_(sequencer), outputs_(outputs), output_(std::move(output)),
      clock_(std::move(clock)) {}

PlaybackRunner::Clock PlaybackRunner::steadyClock() {
    return [] {
        return qint64(std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
}

QString PlaybackRunner::refusal(qint32 from, int passes, Pacing pacing) const {
    if (profile_.isEmpty())
        return {};
    std::vector<StepTable::Step> steps = sequencer_.table().steps(sequencer_.stepCount());
    const qint32 skipped = qBound(1, from, qint32(steps.size())) - 1;
    steps.erase(steps.begin(), steps.begin() + skipped);
    std::vector<SequenceFault> faults =
        checkSequence(steps, profile_, sequencer_.stepDuration(), passes);
    if (pacing == Pacing::ByHand)
        std::erase_if(faults, [](const SequenceFault& fault) {
            return fault.kind != SequenceFault::Kind::SameGroup;
        });
    if (faults.empty())
        return {};
    // Numbered as the grid numbers the steps, whatever step the play starts from.
    SequenceFault first = faults.front();
    first.step += skipped;
    first.lastStep += skipped;
    return withChannelNames(first.text(), profile_);
}

bool PlaybackRunner::mayPlay(qint32 from, int passes, Pacing pacing) {
    const QString text = refusal(from, passes, pacing);
    if (text.isEmpty())
        return true;
    emit playRefused(text);
    return false;
}

bool PlaybackRunner::playContinuous() {
    if (!mayPlay(1, 1))
        return false;
    startClock();
    sequencer_.startContinuous();
    return true;
}

bool PlaybackRunner::playLoop() {
    // Its last step is followed by its first, which the check must hold to the rules too.
    if (!mayPlay(1, 0))
        return false;
    startClock();
    sequencer_.startLoop();
    return true;
}

bool PlaybackRunner::playFrom(qint32 from) {
    if (!mayPlay(from, 1))
        return false;
    startClock();
    sequencer_.startContinuousFrom(from);
    return true;
}

bool PlaybackRunner::playNextStep() {
    // Checked as the play starts; the maximum on-time is the guard's to keep, step by step.
    if (sequencer_.mode() == Sequencer::Mode::Idle && !mayPlay(1, 1, Pacing::ByHand))
        return false;
    sequencer_.playNextStep();
    return true;
}

bool PlaybackRunner::stop() {
    const bool halted = sequencer_.mode() == Sequencer::Mode::Halted;
    // A step still on its way never arrives: a frame sent after the stop is the stop's own.
    stepOnItsWay_.reset();
    stoppingByHand_ = true;
    sequencer_.stop();
    stoppingByHand_ = false;
    return halted;
}

void PlaybackRunner::outputStep(int number, OutputValue value) {
    const bool stepByStep = sequencer_.mode() == Sequencer::Mode::StepByStep;
    outputs_.setValue(value);
    if (stepByStep)
        emit stepNumberShown(number);
    stepOnTheLine_ = number;
    // Its frames are recorded as they leave (recordFrame), the first one most often inside the
    // output below, a frame the dead time holds back later.
    stepOnItsWay_.reset();
    if (recording_ && sequencer_.mode() == Sequencer::Mode::Continuous) {
        // The steps of a continuous play are each due a step duration after the one before,
        // the first a step duration after the start.
        const qint64 due = ++stepsDue_ * qint64(lastPlay_.stepMs()) * 1000;
        stepOnItsWay_ = StepOnItsWay{due, value, 0};
    }
    try {
        const QString refused = output_(value);
        stepOnTheLine_ = 0;
        if (!refused.isEmpty()) {
            stepOnItsWay_.reset();
            // Checked as the play started; the guard still has the last word on each frame.
            sequencer_.abortStep();
            emit stepRefused(
                QStringLiteral("Pas %1 : %2").arg(number).arg(withChannelNames(refused, profile_)));
            return;
        }
    } catch (...) {
        stepOnTheLine_ = 0;
        stepOnItsWay_.reset();
        recordFault(QStringLiteral("La trame du pas %1 n'a pas pu être écrite.").arg(number));
        // A frame that could not be written ends a continuous playback: no further tick comes.
        sequencer_.abortStep();
        throw;
    }
    if (!stepByStep)
        emit stepNumberShown(number);
    emit stepSent(number);
}

void PlaybackRunner::startClock() {
    playStartUs_ = clock_();
}

qint64 PlaybackRunner::playTimeUs() const {
    return playStartUs_ ? clock_() - *playStartUs_ : 0;
}

void PlaybackRunner::followMode(Sequencer::Mode mode) {
    const bool playing = mode == Sequencer::Mode::Continuous;
    if (playing && !recording_) {
        if (!playStartUs_)
            startClock();
        lastPlay_ =
            PlayRecord(sequencer_.stepDuration(), outputs_.effectiveValue(), profile_.names);
        recording_ = true;
        stepsDue_ = 0;
        stepOnItsWay_.reset();
    } else if (!playing && !stoppingByHand_) {
        finishRecord();
    }
}

void PlaybackRunner::finishRecord() {
    if (!recording_)
        return;
    lastPlay_.finish(playTimeUs());
    recording_ = false;
    stepOnItsWay_.reset();
}

void PlaybackRunner::recordFrame(OutputValue value, std::optional<std::chrono::nanoseconds> hold) {
    if (!recording_)
        return;
    const qint64 sentUs = playTimeUs();
    if (!stepOnItsWay_ || !hold) {
        lastPlay_.otherFrameSent(sentUs, value);
        return;
    }
    StepOnItsWay& step = *stepOnItsWay_;
    const qint64 dueUs =
        step.dueUs + std::chrono::duration_cast<std::chrono::microseconds>(*hold).count();
    if (step.framesSent++ == 0)
        lastPlay_.stepSent(dueUs, sentUs, value);
    else
        lastPlay_.frameSent(dueUs, sentUs, value);
    if (value == step.value)
        stepOnItsWay_.reset();
}

void PlaybackRunner::recordAnswer() {
    if (recording_)
        lastPlay_.answered(playTimeUs());
}

void PlaybackRunner::recordFault(const QString& text) {
    if (recording_)
        lastPlay_.fault(playTimeUs(), text);
}
