// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/BoardLink.h"

#include "core/LastBoardValue.h"
#include "link/DevicePath.h"

#include "core/AppError.h"
#include "core/OutputFrame.h"
#include "link/PortErrorText.h"
#include "link/PortList.h"

BoardLink::BoardLink(QObject* parent) : QObject(parent) {
    listenTo(serial_);
    listenTo(simulated_);
    connect(this, &BoardLink::bytesWaiting, this, &BoardLink::readAnswer);
}

void BoardLink::listenTo(BoardLine& line) {
    connect(&line, &BoardLine::OnRxChar, this, &BoardLink::bytesWaiting);
    connect(&line, &BoardLine::portLost, this, &BoardLink::onPortLost);
    connect(&line, &BoardLine::connLightChanged, this, &BoardLink::connLightChanged);
    connect(&line, &BoardLine::txLightChanged, this, &BoardLink::txLightChanged);
    connect(&line, &BoardLine::rxLightChanged, this, &BoardLink::rxLightChanged);
}

bool BoardLink::isConnected() const {
    return line_->Connected();
}

void BoardLink::open() {
    if (line_->Connected()) {
        return;
    }
    BoardLine& line =
        settings().port == simulatedBoardName() ? static_cast<BoardLine&>(simulated_) : serial_;
    line.setConnected(true);
    line_ = &line;
    keptValueDevice_ = isSimulation() ? QString() : devicePath(settings().port);
    emit opened();
}

void BoardLink::close() {
    if (!line_->Connected()) {
        return;
    }
    line_->setConnected(false);
    emit closed();
}

void BoardLink::write(OutputValue value) {
    const auto frame = outputFrameOf(value);
    line_->Write(frame.data(), qint64(frame.size()));
    wrongAnswerReported_ = false;
    lastWritten_ = value;
    emit frameWritten(value);

    // Every earlier frame must have had exactly one answer by now: missing answers and surplus
    // ones are reported alike. Answers that come while the report is shown are absorbed.
    ++pendingAnswers_;
    if (pendingAnswers_ == 1) {
        return;
    }
    emit answerMissing();
    pendingAnswers_ = 0;
}

void BoardLink::giveUpAnswers() {
    if (pendingAnswers_ <= 0)
        return;
    emit answerMissing();
    pendingAnswers_ = 0;
}

void BoardLink::readAnswer(int count) {
    --pendingAnswers_;
    QByteArray received;
    try {
        received.resize(count);
        line_->Read(received.data(), count);
    } catch (const AppError& error) {
        emit readFailed(error.systemError());
        emit receiveFailed(portErrorText(error));
        return;
    } catch (const std::exception& error) {
        emit readFailed(0);
        emit receiveFailed(QString::fromLocal8Bit(error.what()));
        return;
    }
    if (!received.isEmpty() && received.at(0) == AckByte) {
        // The answer of the last frame, each earlier one answered: what the board now holds,
        // kept for the next program. Kept once the answer is taken, whose time it would delay.
        const bool allAnswered = pendingAnswers_ == 0;
        const OutputValue held = lastWritten_;
        const quint64 answer = ++answersTaken_;
        emit answered();
        // A later answer taken meanwhile (in a box's event loop) has kept a newer value.
        if (allAnswered && !keptValueDevice_.isEmpty() && answer == answersTaken_)
            saveLastBoardValue(keptValueDevice_, held);
        return;
    }
    // One wrong answer per frame is what a faulty board gives; a line that spills bytes of its
    // own (noise, a board restarting, a flood) would otherwise pile up a report per read, faster
    // than anyone can answer them. It is said once until the next frame goes out; the surplus
    // still counts against the next frame.
    if (!wrongAnswerReported_) {
        wrongAnswerReported_ = true;
        emit wrongAnswer(received);
    }
}

void BoardLink::onPortLost(const QString& reason) {
    emit closed();
    emit portLost(reason);
}
