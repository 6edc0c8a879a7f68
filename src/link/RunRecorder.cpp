// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/RunRecorder.h"

#include "link/BoardFaultText.h"

RunRecorder::RunRecorder(SequencePlay& play, Sink sink, const VcdWriter::ChannelNames& names,
                         QObject* parent)
    : QObject(parent), play_(play), sink_(std::move(sink)), names_(names) {
    BoardSession& session = play.session();
    connect(&play, &SequencePlay::stepSent, this, &RunRecorder::onStepSent);
    connect(&play, &SequencePlay::ended, this, &RunRecorder::onPlayEnded);
    connect(&session, &BoardSession::frameSent, this,
            [this](OutputValue value, Clock::time_point at, quint64) { onFrameSent(value, at); });
    connect(&session, &BoardSession::answerTaken, this,
            [this](OutputValue, Clock::time_point at, Clock::duration delay) {
                onAnswerTaken(at, delay);
            });
    connect(&session, &BoardSession::frameEnded, this, &RunRecorder::onFrameEnded);
}

qint64 RunRecorder::microsecondsAt(Clock::time_point at) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(at - origin_).count();
}

void RunRecorder::onStepSent(qint64 frame, Clock::time_point due, Clock::time_point writtenAt) {
    if (finished_)
        return;
    if (!started_) {
        if (frame != 0)
            return; // a play that began before this recorder
        started_ = true;
        origin_ = writtenAt;
        if (sink_)
            writer_.emplace(VcdWriter::Header{names_, true}, play_.request().steps.front());
    }
    const Clock::duration lateness = writtenAt - due;
    figures_.addStep(due - origin_, lateness);
    // Half a step late, an edge stands nearer the next step's time than its own: a reader of
    // the timeline is told why.
    const StepSchedule& schedule = play_.request().schedule;
    if (writer_ && lateness * 2 >= schedule.step())
        writer_->fault(microsecondsAt(writtenAt),
                       QStringLiteral("le pas %1, passage %2 est parti %3 après son échéance "
                                      "(pas de %4)")
                           .arg(schedule.stepOf(frame))
                           .arg(schedule.passOf(frame))
                           .arg(roundedMsText(lateness), roundedMsText(schedule.step())));
    flush();
}

void RunRecorder::onFrameSent(OutputValue value, Clock::time_point at) {
    if (!started_ || finished_)
        return;
    if (writer_)
        writer_->frame(microsecondsAt(at), value);
    flush();
}

void RunRecorder::onAnswerTaken(Clock::time_point at, Clock::duration delay) {
    if (!started_ || finished_)
        return;
    figures_.addAnswer(delay);
    if (writer_)
        writer_->answer(microsecondsAt(at));
    flush();
}

void RunRecorder::comment(Clock::time_point at, const QString& text) {
    if (!writer_ || faultsSaid_.contains(text))
        return;
    faultsSaid_ << text;
    writer_->fault(microsecondsAt(at), text);
}

void RunRecorder::onFrameEnded(const BoardSession::Result& result) {
    if (!started_ || finished_ || !result.fault)
        return;
    comment(Clock::now(), result.fault->text);
    flush();
}

void RunRecorder::onPlayEnded(const SequencePlay::Ending& ending) {
    if (finished_)
        return;
    finished_ = true;
    // A play that ended before its first frame went out has nothing to record.
    if (!started_) {
        emit finished();
        return;
    }
    const Clock::time_point now = Clock::now();
    // The play hears of a frame's verdict before this recorder does, and may end on it: the
    // faults it ended with are said from its ending (a port lost between two frames only there).
    if (ending.fault)
        comment(now, ending.fault->text);
    if (ending.finalFault)
        comment(now, ending.finalFault->text);
    if (ending.end == SequencePlay::End::Interrupted)
        comment(now, QStringLiteral("jeu interrompu par %1").arg(ending.signalName));
    else if (ending.end == SequencePlay::End::Stopped)
        comment(now, QStringLiteral("jeu arrêté"));
    if (writer_)
        writer_->finish(microsecondsAt(now));
    flush();
    emit finished();
}

void RunRecorder::flush() {
    if (!writer_ || !sink_ || writeError_ != 0)
        return;
    const QByteArray bytes = writer_->take();
    if (!bytes.isEmpty())
        writeError_ = sink_(bytes);
}
