// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/BoardDriver.h"

#include "core/AppError.h"
#include "link/BoardFaultText.h"
#include "link/PortErrorText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

QString valueName(OutputValue value) {
    return QStringLiteral("la valeur ") + outputValueText(value);
}

} // namespace

BoardDriver::BoardDriver(const PortSettings& line, int answerTimeoutMs, QObject* parent)
    : QObject(parent), answerTimeoutMs_(answerTimeoutMs) {
    link_.settings() = line;
    answerTimer_.setSingleShot(true);
    answerTimer_.setTimerType(Qt::PreciseTimer);
    connect(&answerTimer_, &QTimer::timeout, this, &BoardDriver::onAnswerTimeout);
    reopenTimer_.setInterval(ReopenIntervalMs);
    connect(&reopenTimer_, &QTimer::timeout, this, &BoardDriver::tryOpen);
    connect(&link_, &BoardLink::answered, this, &BoardDriver::onAnswered);
    connect(&link_, &BoardLink::wrongAnswer, this, &BoardDriver::onWrongAnswer);
    connect(&link_, &BoardLink::portLost, this, &BoardDriver::onPortLost);
    connect(&link_, &BoardLink::receiveFailed, this, &BoardDriver::onPortLost);
}

void BoardDriver::start() {
    tryOpen();
}

void BoardDriver::stop() {
    reopenTimer_.stop();
    answerTimer_.stop();
    waiting_.clear();
    inFlight_.reset();
    link_.close();
}

void BoardDriver::tryOpen() {
    try {
        link_.open();
    } catch (const AppError& error) {
        if (!unavailableSaid_) {
            unavailableSaid_ = true;
            emit portUnavailable(QStringLiteral("le port %1 ne s'ouvre pas (%2)")
                                     .arg(link_.settings().port, portErrorText(error)));
        }
        reopenTimer_.start();
        return;
    }
    reopenTimer_.stop();
    unavailableSaid_ = false;
    emit portOpened();
    // The board may have been powered off meanwhile: it gets its outputs back.
    if (commanded_ && isIdle())
        waiting_.push_back(*commanded_);
    sendNext();
}

void BoardDriver::submit(OutputValue value) {
    commanded_ = value;
    waiting_.push_back(value);
    if (!inFlight_)
        sendNext();
}

void BoardDriver::dropWaiting() {
    waiting_.clear();
}

bool BoardDriver::drain(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!isIdle() && isOpen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return isIdle();
}

void BoardDriver::sendNext() {
    if (inFlight_ || waiting_.empty() || !link_.isConnected())
        return;
    const OutputValue value = waiting_.front();
    waiting_.pop_front();
    inFlight_ = value;
    emit frameSent(value);
    try {
        link_.write(value);
    } catch (const AppError& error) {
        // The device went away: portLost has said it and cleared the line.
        if (error.alreadyShown() || !inFlight_)
            return;
        inFlight_.reset();
        emit frameFailed(value, Fault::PortLost,
                         portFailedText(link_.settings().port,
                                        QStringLiteral("à ") + valueName(value),
                                        portErrorText(error)));
        sendNext();
        return;
    }
    if (inFlight_)
        answerTimer_.start(answerTimeoutMs_);
}

void BoardDriver::onAnswered() {
    if (!inFlight_)
        return; // a late answer to a frame already given up
    const OutputValue value = *inFlight_;
    confirmed_ = value;
    inFlight_.reset();
    answerTimer_.stop();
    emit answered(value);
    sendNext();
}

void BoardDriver::onWrongAnswer(const QByteArray& bytes) {
    if (!inFlight_)
        return;
    const OutputValue value = *inFlight_;
    const QString text = wrongAnswerText(bytes, valueName(value), link_.settings());
    inFlight_.reset();
    answerTimer_.stop();
    emit frameFailed(value, Fault::WrongAnswer, text);
    sendNext();
}

void BoardDriver::onAnswerTimeout() {
    if (!inFlight_)
        return;
    const OutputValue value = *inFlight_;
    const QString text = noAnswerText(
        valueName(value), QStringLiteral("en %1 ms").arg(answerTimeoutMs_), link_.settings());
    inFlight_.reset();
    emit frameFailed(value, Fault::NoAnswer, text);
    sendNext();
}

void BoardDriver::onPortLost(const QString& reason) {
    answerTimer_.stop();
    inFlight_.reset();
    waiting_.clear();
    if (link_.isConnected())
        link_.close(); // a receive failure leaves it open
    unavailableSaid_ = true;
    emit portUnavailable(portLostText(
        link_.settings().port, reason.isEmpty() ? QString() : QStringLiteral("(%1)").arg(reason)));
    reopenTimer_.start();
}
