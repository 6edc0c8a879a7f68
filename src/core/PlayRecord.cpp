// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlayRecord.h"

#include "core/RunFigures.h"

#include <algorithm>
#include <cmath>

namespace {

QString millisecondsText(qint64 us) {
    return RunFigures::millisecondsText(std::chrono::microseconds(us));
}

} // namespace

PlayRecord::PlayRecord(int stepMs, OutputValue initial) : stepMs_(stepMs), initial_(initial) {}

void PlayRecord::stepSent(qint64 dueUs, qint64 sentUs, OutputValue value) {
    if (finished_)
        return;
    const qint64 lateness = sentUs - dueUs;
    if (steps_ == 0 || lateness > worstLatenessUs_)
        worstLatenessUs_ = lateness;
    // Due times from the first step's, so that the squares keep their precision over days.
    if (steps_ == 0)
        firstDue_ = double(dueUs) / 1000.0;
    const double due = double(dueUs) / 1000.0 - firstDue_;
    const double late = double(lateness) / 1000.0;
    sumDue_ += due;
    sumLate_ += late;
    sumDueSquares_ += due * due;
    sumDueLate_ += due * late;
    lastDue_ = due;
    ++steps_;
    lastSentUs_ = sentUs;
    lastAnswered_ = false;
    if (frames_.size() < KeptFrames)
        frames_.push_back({dueUs, sentUs, -1, value});
}

void PlayRecord::answered(qint64 atUs) {
    if (finished_ || lastAnswered_ || lastSentUs_ < 0)
        return;
    lastAnswered_ = true;
    slowestAnswerUs_ = std::max(slowestAnswerUs_, atUs - lastSentUs_);
    if (std::size_t(steps_) <= KeptFrames)
        frames_.back().answerUs = atUs;
}

void PlayRecord::fault(qint64 atUs, const QString& text) {
    // A play halts at its first fault; a few more are what a failing line says on its way out.
    if (!finished_ && faults_.size() < std::size_t(KeptFaults))
        faults_.push_back({atUs, text});
}

void PlayRecord::finish(qint64 atUs) {
    if (finished_)
        return;
    endUs_ = atUs;
    finished_ = true;
}

qint64 PlayRecord::medianLatenessUs() const {
    if (frames_.empty())
        return 0;
    std::vector<qint64> lateness;
    lateness.reserve(frames_.size());
    for (const Frame& frame : frames_)
        lateness.push_back(frame.latenessUs());
    const auto middle = lateness.begin() + qsizetype(lateness.size() / 2);
    std::nth_element(lateness.begin(), middle, lateness.end());
    if (lateness.size() % 2 == 1)
        return *middle;
    const qint64 above = *middle;
    const qint64 below = *std::max_element(lateness.begin(), middle);
    return (above + below) / 2;
}

qint64 PlayRecord::driftUs() const {
    if (steps_ < 2)
        return 0;
    const double n = double(steps_);
    const double spread = sumDueSquares_ - sumDue_ * sumDue_ / n;
    if (spread <= 0)
        return 0;
    const double slope = (sumDueLate_ - sumDue_ * sumLate_ / n) / spread;
    return qint64(std::llround(slope * lastDue_ * 1000.0));
}

// The same words as the command line's and the daemon's figures.

QString PlayRecord::figuresText() const {
    const QString answer =
        slowestAnswerUs_ < 0
            ? QStringLiteral("aucune réponse")
            : QStringLiteral("réponse la plus lente %1 ms").arg(millisecondsText(slowestAnswerUs_));
    return QStringLiteral("%1 pas, retard médian %2 ms, pire %3 ms, %4, dérive %5 ms")
        .arg(steps_)
        .arg(millisecondsText(medianLatenessUs()), millisecondsText(worstLatenessUs_), answer,
             millisecondsText(driftUs()));
}

QByteArray PlayRecord::vcd(const VcdWriter::ChannelNames& names, const QDateTime& date) const {
    VcdWriter writer({names, true, date}, initial_);
    for (const Frame& frame : frames_) {
        writer.frame(frame.sentUs, frame.value);
        // An answer that came after the next frame went out is written at that frame's time:
        // the writer never goes back.
        if (frame.answerUs >= 0)
            writer.answer(frame.answerUs);
    }
    // The play's own end, however it ended: a stop in the middle of a step shows that step cut.
    const qint64 stepUs = qint64(stepMs_) * 1000;
    qint64 end = finished_ ? endUs_ : (frames_.empty() ? 0 : frames_.back().sentUs + stepUs);
    if (std::size_t(steps_) > frames_.size()) {
        const qint64 lastKept = frames_.back().sentUs;
        writer.fault(lastKept, QStringLiteral("releve limite aux %1 premiers pas sur %2")
                                   .arg(frames_.size())
                                   .arg(steps_));
        end = lastKept + stepUs;
    }
    for (const Fault& fault : faults_)
        writer.fault(fault.atUs, fault.text);
    writer.finish(end);
    return writer.take();
}
