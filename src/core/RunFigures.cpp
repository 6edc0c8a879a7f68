// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RunFigures.h"

#include "core/CountText.h"
#include "core/MillisecondsText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Keeps the timing of a run as running totals, and works out the median, the drift and a line of
// text from them on demand. Each frame goes through addLateness, which updates the worst lateness,
// the histogram and the sums of the trend together; addStep differs from addFrame only in counting
// a step as well. The histogram grows with the size of the lateness, not with the number of
// frames. Frames have to be told in the order of their due times, since the first and last calls
// give the run's length.
constexpr qint64 ExactBins = 10'000; // 10 ms in microseconds
constexpr double BinGrowth = 1.01;

// Figures to the hundredth, as a reader compares them: "0,02", "3,4", "12".
QString figureText(RunFigures::Duration duration) {
    return millisecondsNumber(duration, 2, TrailingZeros::Dropped);
}

double milliseconds(RunFigures::Duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

// A frame that went early shares bin 0 with those on time. Beyond the exact bins the index grows
// with the logarithm: 10 000 µs falls in bin 10 000, right after 9 999, and 20 000 µs in bin 10
// 069, as ln 2 / ln 1.01 is about 69.7.
std::size_t RunFigures::binOf(qint64 us) {
    if (us < ExactBins)
        return std::size_t(std::max<qint64>(us, 0));
    return std::size_t(ExactBins) +
           std::size_t(std::log(double(us) / double(ExactBins)) / std::log(BinGrowth));
}

void RunFigures::addStep(Duration due, Duration lateness) {
    ++steps_;
    addLateness(due, lateness);
}

void RunFigures::addFrame(Duration due, Duration lateness) {
    addLateness(due, lateness);
}

void RunFigures::addLateness(Duration due, Duration lateness) {
    ++frames_;
    // The worst starts from zero, so a run whose frames all went early shows 0, not a negative
    // lateness.
    worstLateness_ = std::max(worstLateness_, lateness);
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(lateness).count();
    const std::size_t bin = binOf(us);
    if (bin >= histogram_.size())
        histogram_.resize(bin + 1);
    ++histogram_[bin].count;
    histogram_[bin].sumUs += double(std::max<qint64>(us, 0));
    // Kept with its sign, unlike in the histogram, and clamped because 32 bits of microseconds
    // hold about 35 minutes.
    if (latenessUs_.size() < KeptLateness)
        latenessUs_.push_back(qint32(std::clamp<qint64>(us, std::numeric_limits<qint32>::min(),
                                                        std::numeric_limits<qint32>::max())));
    // Welford's running co-moments: sums of squares of times hours long would lose the
    // microseconds.
    const double x = milliseconds(due);
    const double y = milliseconds(lateness);
    // The distance is taken before the mean moves; the products below multiply it by a distance
    // from the new mean. Both are needed: dues of 0 and 2 give 2 × (2 − 1) = 2, the true sum of
    // squares.
    const double dx = x - meanDue_;
    meanDue_ += dx / double(frames_);
    meanLate_ += (y - meanLate_) / double(frames_);
    dueSquares_ += dx * (x - meanDue_);
    dueLateProducts_ += dx * (y - meanLate_);
    if (frames_ == 1)
        firstDue_ = x;
    lastDue_ = x;
}

void RunFigures::addAnswer(Duration delay) {
    ++answers_;
    slowestAnswer_ = std::max(slowestAnswer_, delay);
}

RunFigures::Duration RunFigures::medianLateness() const {
    if (frames_ == 0)
        return {};
    // Ranks count from 1: 4 frames give rank 2, 5 give rank 3. The bin where the count reaches the
    // rank has just added to it, so it is not empty and the division holds.
    const qint64 rank = (frames_ + 1) / 2;
    qint64 seen = 0;
    for (std::size_t bin = 0; bin < histogram_.size(); ++bin) {
        seen += histogram_[bin].count;
        if (seen >= rank)
            return std::chrono::microseconds(
                std::llround(histogram_[bin].sumUs / double(histogram_[bin].count)));
    }
    return worstLateness_;
}

RunFigures::Duration RunFigures::drift() const {
    // A trend needs two different due times; without them the slope would divide by zero.
    if (frames_ < 2 || dueSquares_ <= 0)
        return {};
    // With frames due at 0 and 1000 ms that went 0 and 1 ms late, the slope is 0.001 and the drift
    // 1 ms. It is negative when the lateness shrinks over the run.
    const double slope = dueLateProducts_ / dueSquares_;
    return std::chrono::duration_cast<Duration>(
        std::chrono::duration<double, std::milli>(slope * (lastDue_ - firstDue_)));
}

QString RunFigures::text() const {
    const QString count =
        frames_ == steps_
            ? QStringLiteral("%1 pas").arg(steps_)
            : QStringLiteral("%1 pas (%2)")
                  .arg(steps_)
                  .arg(countText(frames_, QStringLiteral("trame"), QStringLiteral("trames")));
    const QString answer =
        answers_ == 0
            ? QStringLiteral("aucune réponse")
            : QStringLiteral("réponse la plus lente %1 ms").arg(figureText(slowestAnswer_));
    return QStringLiteral("%1, retard médian %2 ms, pire %3 ms, %4, dérive %5 ms")
        .arg(count, figureText(medianLateness()), figureText(worstLateness_), answer,
             figureText(drift()));
}
