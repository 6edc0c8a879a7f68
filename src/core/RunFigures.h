// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <vector>

// How well a run kept its time, for a person to judge at a glance: how many steps went out, how
// late their frames went against the plan (the median and the worst), the slowest answer of the
// board, and the drift, the lateness the run gathered from its start to its end with the jitter
// of single frames set aside. The one engine of every player's figures (the window's, the
// command line's, the daemon's): the same run gives the same figures everywhere. Fed with plain
// times, so that any player can feed it, and bounded in memory whatever the length of the run.
//
// A step may go out as more than one frame (under a board profile, the others of a group off,
// then the newcomer a dead time later): each frame is late against the time the plan gave it,
// its step's due time plus the hold before it, so that a planned hold is never lateness. Steps
// are counted as steps, and the frames apart.
class RunFigures {
public:
    using Duration = std::chrono::nanoseconds;

    // The lateness of this many first frames is kept, one by one, for a picture of the run;
    // the figures count every frame.
    static constexpr std::size_t KeptLateness = 65536;

    // A step's first frame went out `lateness` after its due time, which was `due` after the
    // run's start.
    void addStep(Duration due, Duration lateness);
    // Another frame of the step went out `lateness` after the time the plan gave it, `due`
    // after the run's start (the step's due time plus the hold before the frame).
    void addFrame(Duration due, Duration lateness);
    // The board answered a frame `delay` after it went out.
    void addAnswer(Duration delay);

    qint64 steps() const { return steps_; }
    qint64 frames() const { return frames_; }
    qint64 answers() const { return answers_; }
    // The lower median (with an even count, the lower of the two middle frames: a lateness that
    // did happen, never a mean of two), exact to the microsecond up to 10 ms, to 1 % beyond.
    Duration medianLateness() const;
    Duration worstLateness() const { return worstLateness_; }
    Duration slowestAnswer() const { return slowestAnswer_; }
    // The trend of the lateness over the run (least squares) times the run's length: how much
    // later its last step went than its first, were every step as late as the trend says.
    Duration drift() const;
    // The lateness of the first KeptLateness frames, in microseconds.
    const std::vector<qint32>& latenessUs() const { return latenessUs_; }

    // "1024 pas, retard médian 0,02 ms, pire 0,9 ms, réponse la plus lente 3,4 ms, dérive
    // 0,01 ms"; "4 pas (8 trames), …" when steps went out as more frames; "…, aucune réponse,
    // …" when the board answered nothing.
    QString text() const;

private:
    static std::size_t binOf(qint64 us);
    void addLateness(Duration due, Duration lateness);

    qint64 steps_ = 0;
    qint64 frames_ = 0;
    qint64 answers_ = 0;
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
