// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/BoardDriver.h"

#include "core/LastBoardValue.h"
#include "link/DevicePath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

const QString Online = QStringLiteral("online");
const QString NoAnswer = QStringLiteral("pas de réponse");
const QString OutputsUnknown = QStringLiteral("sorties inconnues");

} // namespace

BoardDriver::BoardDriver(const PortSettings& line, int answerTimeoutMs,
                         std::optional<OutputValue> initialValue, BoardProfile profile,
                         QObject* parent)
    : QObject(parent), initialValue_(initialValue) {
    if (initialValue)
        profile.startValue.reset();
    session_.setProfile(std::move(profile));
    connect(&session_, &BoardSession::outputTurnedOff, this,
            [this](OutputValue, const QString& text) { emit outputTurnedOff(text); });
    session_.settings() = line;
    session_.setAnswerTimeout(std::chrono::milliseconds(answerTimeoutMs));
    reopenTimer_.setInterval(ReopenIntervalMs);
    connect(&reopenTimer_, &QTimer::timeout, this, &BoardDriver::tryOpen);
    // Before the play's own connection: a frame of a play is known as one while the play may
    // still end on its verdict.
    connect(&session_, &BoardSession::frameEnded, this, &BoardDriver::onFrameEnded);
    connect(&session_, &BoardSession::frameSent, this, [this](OutputValue value) {
        commanded_ = value;
        emit frameSent(value);
    });
    connect(&session_, &BoardSession::portLost, this, [this](const BoardFault& fault) {
        unavailableSaid_ = true;
        setStatus(portGoneStatus());
        emit portUnavailable(fault.text);
        reopenTimer_.start();
    });
    play_ = std::make_unique<SequencePlay>(session_);
}

void BoardDriver::start() {
    tryOpen();
}

void BoardDriver::tryOpen() {
    if (const auto fault = session_.open()) {
        if (!unavailableSaid_) {
            unavailableSaid_ = true;
            setStatus(portGoneStatus());
            emit portUnavailable(fault->text);
        }
        reopenTimer_.start();
        return;
    }
    reopenTimer_.stop();
    unavailableSaid_ = false;
    emit portOpened();
    // The board may have been powered off meanwhile: it gets a known value at once. With
    // --initial, "online" waits for its answer.
    if (initialValue_) {
        submit(*initialValue_);
        return;
    }
    if (commanded_) {
        setStatus(Online);
        session_.send({*commanded_, QStringLiteral("la valeur ") + outputValueText(*commanded_)});
        return;
    }
    if (profile().startValue)
        return; // the session sends it on opening; "online" comes with its answer
    // Nothing to send: the value the board last confirmed, as ondavel-cli keeps it, says what
    // it holds; without it the outputs are unknown until a whole value is sent.
    if (!kept_)
        kept_ = loadLastBoardValue(devicePath(session_.settings().port));
    if (kept_) {
        session_.boardHolds(*kept_);
        commanded_ = kept_;
        setStatus(Online);
        return;
    }
    setStatus(OutputsUnknown);
}

void BoardDriver::submit(OutputValue value, OutputGuard::Command kind) {
    BoardSession::Frame frame{value, QStringLiteral("la valeur ") + outputValueText(value)};
    frame.command = kind;
    session_.send(frame);
}

void BoardDriver::onFrameEnded(const BoardSession::Result& result) {
    switch (result.outcome) {
    case BoardSession::Outcome::Answered:
    case BoardSession::Outcome::LateAnswer:
        setStatus(Online);
        emit answered(result.frame.value);
        break;
    case BoardSession::Outcome::NoAnswer:
    case BoardSession::Outcome::WrongAnswer:
        setStatus(NoAnswer);
        break;
    case BoardSession::Outcome::PortLost:
    case BoardSession::Outcome::Abandoned:
    case BoardSession::Outcome::Refused:
        break;
    }
    if (result.fault && result.outcome != BoardSession::Outcome::PortLost && !play_->isPlaying())
        emit frameFailed(*result.fault);
    emit frameEnded(result);
    emit frameDone(result.id);
}

void BoardDriver::setStatus(const QString& status) {
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged(status);
}

void BoardDriver::waitFor(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

void BoardDriver::finish(std::optional<OutputValue> finalValue, const QString& signalName) {
    reopenTimer_.stop();
    if (play_->isStepping())
        play_->stop(signalName, !finalValue);
    waitFor([this] { return !play_->isPlaying(); }, 2000);
    if (finalValue && session_.isOpen()) {
        session_.dropQueued();
        session_.abandon();
        session_.send(SequencePlay::finalFrame(*finalValue, session_.answerTimeout(), signalName));
        waitFor([this] { return session_.isIdle(); }, 2000);
    }
    // No process is left to turn off an output with a maximum on-time: it goes off now.
    if (const OutputValue limited = session_.guarded().limitedOn(); limited && session_.isOpen()) {
        session_.dropQueued();
        session_.abandon();
        session_.send(SequencePlay::finalFrame(
            OutputValue(session_.guarded().guard().lastSent().value_or(0) & ~limited),
            session_.answerTimeout(), signalName));
        waitFor([this] { return session_.isIdle(); }, 2000);
    }
    session_.close();
}
