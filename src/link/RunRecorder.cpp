// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/RunRecorder.h"

RunRecorder::RunRecorder(SequencePlay& play, Sink sink, const VcdWriter::ChannelNames& names,
                         QObject* parent)
    : QObject(parent), play_(play), sink_(std::move(sink)), names_(names) {
    BoardSession& session = play.session();
    connect(&play, &SequencePlay::stepSent, this, &RunRecorder::onStepSent);
    connect(&play, &SequencePlay::heldFrameSent, this,
            [this](qint64 frame, OutputValue, Clock::time_point due, Clock::time_point at) {
                onHeldFrameSent(frame, due, at);
            });
    connect(&play, &SequencePlay::ended, this, &RunRecorder::onPlayEnded);
    connect(&session, &BoardSession::frameSent, this,
            [this](OutputValue value, Clock::time_point at, quint64) {
                if (record_ && !finished_)
                    record_->frameSent(sinceStart(at), value);
            });
    connect(&session, &BoardSession::answerTaken, this,
            [this](OutputValue, Clock::time_point at, Clock::duration delay) {
                if (record_ && !finished_)
                    record_->answered(sinceStart(at), delay);
            });
    connect(&session, &BoardSession::frameEnded, this, [this](const BoardSession::Result& result) {
        if (record_ && !finished_ && result.fault)
            record_->note(sinceStart(Clock::now()), result.fault->text);
    });
}

const RunFigures& RunRecorder::figures() const {
    static const RunFigures none;
    return record_ ? record_->figures() : none;
}

void RunRecorder::onStepSent(qint64 frame, OutputValue value, Clock::time_point due,
                             Clock::time_point writtenAt) {
    if (finished_)
        return;
    const StepSchedule& schedule = play_.request().schedule;
    if (!record_) {
        if (frame != 0)
            return; // a play that began before this recorder
        origin_ = writtenAt;
        // The levels at time 0 are those of the first frame on the wire, which under a dead
        // time is the step's value without its newcomer.
        record_.emplace(RunRecord::Start{value, schedule.step(), std::move(sink_), names_});
    }
    record_->stepSent(schedule.stepOf(frame), schedule.passOf(frame), sinceStart(due),
                      sinceStart(writtenAt));
}

void RunRecorder::onHeldFrameSent(qint64 frame, Clock::time_point due,
                                  Clock::time_point writtenAt) {
    if (finished_ || !record_)
        return;
    const StepSchedule& schedule = play_.request().schedule;
    record_->heldFrameSent(schedule.stepOf(frame), schedule.passOf(frame), sinceStart(due),
                           sinceStart(writtenAt));
}

void RunRecorder::onPlayEnded(const SequencePlay::Ending& ending) {
    if (finished_)
        return;
    finished_ = true;
    if (record_) {
        const RunRecord::Duration now = sinceStart(Clock::now());
        // The play hears of a frame's verdict before this recorder does, and may end on it: the
        // faults it ended with are said from its ending (a port lost between two frames only
        // there).
        if (ending.fault)
            record_->note(now, ending.fault->text);
        if (ending.finalFault)
            record_->note(now, ending.finalFault->text);
        if (ending.end == SequencePlay::End::Interrupted)
            record_->note(now, QStringLiteral("jeu interrompu par %1").arg(ending.signalName));
        else if (ending.end == SequencePlay::End::Stopped)
            record_->note(now, QStringLiteral("jeu arrêté"));
        record_->finish(now);
    }
    emit finished();
}
