// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <vector>

// How well a run kept its time, for a person to judge at a glance: how many steps went out, how
// late they went against their due times (the median and the worst), the slowest answer of the
// board, and the drift, the lateness the run gathered from its start to its end with the jitter
// of single steps set aside. Fed with plain times, so that any player can feed it, and bounded
// in memory whatever the length of the run.
class RunFigures {
public:
    using Duration = std::chrono::nanoseconds;

    // The lateness of this many first steps is kept, one by one, for a picture of the run;
    // the figures count every step.
    static constexpr std::size_t KeptLateness = 65536;

    // A step went out `lateness` after its due time, which was `due` after the run's start.
    void addStep(Duration due, Duration lateness);
    // The board answered a frame `delay` after it went out.
    void addAnswer(Duration delay);

    qint64 steps() const { return steps_; }
    // Exact to the microsecond up to 10 ms, to 1 % beyond.
    Duration medianLateness() const;
    Duration worstLateness() const { return worstLateness_; }
    Duration slowestAnswer() const { return slowestAnswer_; }
    // The trend of the lateness over the run (least squares) times the run's length: how much
    // later its last step went than its first, were every step as late as the trend says.
    Duration drift() const;
    // The lateness of the first KeptLateness steps, in microseconds.
    const std::vector<qint32>& latenessUs() const { return latenessUs_; }

    // "1024 pas, retard médian 0,02 ms, pire 0,9 ms, réponse la plus lente 3,4 ms, dérive
    // 0,01 ms"
    QString text() const;

    // Milliseconds with a decimal comma and at most two decimals: "0,02", "3,4", "12".
    static QString millisecondsText(Duration duration);

private:
    static std::size_t binOf(qint64 us);

    qint64 steps_ = 0;
    Duration worstLateness_{};
    Duration slowestAnswer_{};
    // Lateness in microseconds: one bin per microsecond below 10 ms, then bins 1 % wide, each
    // with the sum of what it holds, so that a median there is the mean of its own bin.
    struct Bin {
        qint64 count = 0;
        double sumUs = 0;
    };
    std::vector<Bin> histogram_;
    std::vector<qint32> latenessUs_;
    // The running means and co-moments of (due, lateness), in milliseconds, for the trend.
    double meanDue_ = 0;
    double meanLate_ = 0;
    double dueSquares_ = 0;
    double dueLateProducts_ = 0;
    double firstDue_ = 0;
    double lastDue_ = 0;
};
