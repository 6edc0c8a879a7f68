// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RunRecord.h"

#include "core/MillisecondsText.h"

// Passes each event of a run to the figures and, when there is a sink, to a timeline writer whose
// bytes are handed on at once. The writer exists only with a sink, so the methods test it before
// use. Each event ends in flush, and after finish further events are ignored, by the figures too.
RunRecord::RunRecord(Start start) : step_(start.step), sink_(std::move(start.sink)) {
    if (sink_)
        writer_.emplace(VcdWriter::Header{start.names, true}, start.first);
}

qint64 RunRecord::microseconds(Duration at) {
    return std::chrono::duration_cast<std::chrono::microseconds>(at).count();
}

void RunRecord::stepSent(int step, int pass, Duration due, Duration at) {
    if (finished_)
        return;
    figures_.addStep(due, at - due);
    sayIfLate(step, pass, at - due, at);
}

void RunRecord::heldFrameSent(int step, int pass, Duration due, Duration at) {
    if (finished_)
        return;
    figures_.addFrame(due, at - due);
    sayIfLate(step, pass, at - due, at);
}

// With a step of 100 ms, a frame is noted from 50 ms late; a step of zero turns the note off.
void RunRecord::sayIfLate(int step, int pass, Duration lateness, Duration at) {
    if (step_ > Duration::zero() && lateness * 2 >= step_)
        note(at, QStringLiteral("le pas %1, passage %2 est parti %3 ms après son échéance (pas "
                                "de %4 ms)")
                     .arg(step)
                     .arg(pass)
                     .arg(millisecondsNumber(lateness, 2, TrailingZeros::Dropped),
                          millisecondsNumber(step_, 2, TrailingZeros::Dropped)));
    flush();
}

void RunRecord::frameSent(Duration at, OutputValue value) {
    if (finished_)
        return;
    if (writer_)
        writer_->frame(microseconds(at), value);
    flush();
}

void RunRecord::answered(Duration at, Duration delay) {
    if (finished_)
        return;
    figures_.addAnswer(delay);
    if (writer_)
        writer_->answer(microseconds(at));
    flush();
}

void RunRecord::note(Duration at, const QString& text) {
    // Texts are compared whole, so late frames of different steps or passes each get their note.
    if (finished_ || notes_.contains(text))
        return;
    notes_ << text;
    if (writer_)
        writer_->fault(microseconds(at), text);
    flush();
}

void RunRecord::finish(Duration at) {
    if (finished_)
        return;
    if (writer_)
        writer_->finish(microseconds(at));
    // The closing bytes are flushed before the record is marked finished.
    flush();
    finished_ = true;
}

void RunRecord::flush() {
    // After a failed write nothing more is handed over: later bytes would follow a gap. The
    // figures go on.
    if (!writer_ || writeError_ != 0)
        return;
    const QByteArray bytes = writer_->take();
    if (!bytes.isEmpty())
        writeError_ = sink_(bytes);
}
