// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlayRecord.h"

#include <algorithm>

PlayRecord::PlayRecord(int stepMs, OutputValue initial, const VcdWriter::ChannelNames& names)
    : stepMs_(stepMs), initial_(initial), names_(names) {}

void PlayRecord::stepSent(qint64 dueUs, qint64 sentUs, OutputValue value) {
    if (finished_)
        return;
    figures_.addStep(std::chrono::microseconds(dueUs), std::chrono::microseconds(sentUs - dueUs));
    add(dueUs, sentUs, value, Frame::Kind::StepStart);
}

void PlayRecord::frameSent(qint64 dueUs, qint64 sentUs, OutputValue value) {
    if (finished_)
        return;
    figures_.addFrame(std::chrono::microseconds(dueUs), std::chrono::microseconds(sentUs - dueUs));
    add(dueUs, sentUs, value, Frame::Kind::Held);
}

void PlayRecord::otherFrameSent(qint64 sentUs, OutputValue value) {
    if (!finished_)
        add(sentUs, sentUs, value, Frame::Kind::NoStep);
}

void PlayRecord::add(qint64 dueUs, qint64 sentUs, OutputValue value, Frame::Kind kind) {
    lastSentUs_ = sentUs;
    lastAnswered_ = false;
    ++framesSent_;
    if (frames_.size() < KeptFrames)
        frames_.push_back({dueUs, sentUs, -1, value, kind});
}

void PlayRecord::answered(qint64 atUs) {
    if (finished_ || lastAnswered_ || lastSentUs_ < 0)
        return;
    lastAnswered_ = true;
    figures_.addAnswer(std::chrono::microseconds(atUs - lastSentUs_));
    if (framesSent_ <= qint64(KeptFrames))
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

QByteArray PlayRecord::vcd(const QDateTime& date) const {
    VcdWriter writer({names_, true, date}, initial_);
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
    if (framesSent_ > qint64(frames_.size())) {
        const qint64 lastKept = frames_.back().sentUs;
        writer.fault(lastKept, QStringLiteral("releve limite aux %1 premieres trames sur %2")
                                   .arg(frames_.size())
                                   .arg(framesSent_));
        end = lastKept + stepUs;
    }
    for (const Fault& fault : faults_)
        writer.fault(fault.atUs, fault.text);
    writer.finish(end);
    return writer.take();
}
