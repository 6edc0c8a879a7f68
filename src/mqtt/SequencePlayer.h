// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/StepSchedule.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

// A sequence played against the clock, on its StepSchedule: each step is due at its time from the
// start, whatever the earlier steps took, so a long play does not drift. It says when each step is
// due; sending it is the owner's business.
class SequencePlayer : public QObject {
    Q_OBJECT
public:
    struct Play {
        QString name;
        std::vector<OutputValue> steps;
        std::chrono::milliseconds step{1000};
        int passes = 1; // 0: until stopped
        std::optional<OutputValue> finalValue;
    };
    struct State {
        bool playing = false;
        QString name;
        int step = 0; // 1-based, 0 before the first
        int pass = 0;
    };

    explicit SequencePlayer(QObject* parent = nullptr);

    // Starts `play` (stopping any other); its first step is due at once.
    void start(Play play);
    // Ends the play where it is; the final value is not sent.
    void stop();
    const State& state() const { return state_; }
    bool isPlaying() const { return state_.playing; }

signals:
    void stepDue(OutputValue value);
    // After the last step has lasted its time; `finalValue` is the play's, if it has one.
    void finished(std::optional<OutputValue> finalValue);
    void stateChanged();

private:
    StepSchedule schedule() const;
    void onTimer();

    using Clock = std::chrono::steady_clock;
    Play play_;
    State state_;
    Clock::time_point start_;
    qint64 frame_ = 0;
    QTimer timer_;
};
