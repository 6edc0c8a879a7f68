// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/SequencePlayer.h"

#include <algorithm>
#include <climits>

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

void SequencePlayer::onTimer() {
    if (!state_.playing)
        return;
    const qint64 perPass = qint64(play_.steps.size());
    const bool ended = perPass == 0 || (play_.passes > 0 && frame_ >= perPass * play_.passes);
    if (ended) {
        state_.playing = false;
        emit stateChanged();
        emit finished(play_.finalValue);
        return;
    }
    state_.step = int(frame_ % perPass) + 1;
    state_.pass = int(frame_ / perPass) + 1;
    const OutputValue value = play_.steps[std::size_t(frame_ % perPass)];
    ++frame_;
    // Due times are kept against the start; a step that comes late does not push the others.
    const auto next = start_ + play_.step * frame_;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    timer_.start(int(std::clamp<qint64>(wait.count(), 0, INT_MAX)));
    emit stateChanged();
    emit stepDue(value);
}
