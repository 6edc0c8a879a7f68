// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/SequencePlayer.h"

#include <algorithm>
#include <climits>

// Plays the steps by rearming one single-shot timer, frame_ being the next frame to emit. start()
// calls onTimer() directly for the first step, and each run emits one step and arms the timer for
// the following one. The end is found on the run after the last step, which has thus lasted its
// full time.
SequencePlayer::SequencePlayer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SequencePlayer::onTimer);
}

void SequencePlayer::start(Play play) {
    timer_.stop();
    play_ = std::move(play);
    state_ = State{true, play_.name, 0, 0};
    frame_ = 0;
    start_ = Clock::now();
    onTimer();
}

void SequencePlayer::stop() {
    if (!state_.playing)
        return;
    timer_.stop();
    state_.playing = false;
    emit stateChanged();
}

StepSchedule SequencePlayer::schedule() const {
    return StepSchedule(1, int(play_.steps.size()), play_.passes, play_.step);
}

void SequencePlayer::onTimer() {
    if (!state_.playing)
        return;
    const StepSchedule schedule = this->schedule();
    // Empty steps end the play at once, even an endless one, before any step is looked up.
    const bool ended =
        play_.steps.empty() || (!schedule.endless() && frame_ >= schedule.frameCount());
    if (ended) {
        state_.playing = false;
        emit stateChanged();
        emit finished(play_.finalValue);
        return;
    }
    state_.step = schedule.stepOf(frame_);
    state_.pass = schedule.passOf(frame_);
    // Places count from 1: place 1 is steps[0].
    const OutputValue value = play_.steps[std::size_t(schedule.placeOf(frame_) - 1)];
    ++frame_;
    // Due times are kept against the start; a step that comes late does not push the others.
    const auto next = start_ + schedule.dueOf(frame_);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    // A step 30 ms late gives -30, taken as 0: it goes out at the next turn of the event loop.
    // Armed before the signals, so that a slot calling stop() or start() has the last word on the
    // timer.
    timer_.start(int(std::clamp<qint64>(wait.count(), 0, INT_MAX)));
    emit stateChanged();
    emit stepDue(value);
}
