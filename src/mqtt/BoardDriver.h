// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "link/BoardLink.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>

// The board as a daemon keeps it: one frame on the line at a time, the next one only after the
// board answered (or failed to answer) the one before; a port that went away is opened again
// every two seconds, and the last commanded value is sent again once it is back. Works from the
// event loop alone: nothing here blocks longer than one frame's write.
class BoardDriver : public QObject {
    Q_OBJECT
public:
    enum class Fault { NoAnswer, WrongAnswer, PortLost };
    static constexpr int ReopenIntervalMs = 2000;

    explicit BoardDriver(const PortSettings& line, int answerTimeoutMs, QObject* parent = nullptr);

    // Opens the port; when it cannot be opened now, portUnavailable() is said and it is tried
    // again every two seconds.
    void start();
    // Sends `value` after the frames already waiting; it becomes the commanded value.
    void submit(OutputValue value);
    // Frames waiting (and the one on the line) are given up; the commanded value stays.
    void dropWaiting();
    // Handles events until every waiting frame is answered or failed, or `timeoutMs` has passed.
    bool drain(int timeoutMs);
    void stop();

    bool isOpen() const { return link_.isConnected(); }
    bool isIdle() const { return !inFlight_ && waiting_.empty(); }
    // Frames waiting behind the one on the line.
    int waitingCount() const { return int(waiting_.size()); }
    // The value last sent and answered by the board, if any since start.
    std::optional<OutputValue> confirmed() const { return confirmed_; }
    // The value last asked for, answered or not.
    std::optional<OutputValue> commanded() const { return commanded_; }

signals:
    void answered(OutputValue value);
    // A frame that the board did not take; `text` says what went wrong, in French.
    void frameFailed(OutputValue value, BoardDriver::Fault fault, const QString& text);
    void portOpened();
    // The port cannot be opened, or went away (then the frames waiting are given up); `text`
    // says it in French. Said once until the port is open again.
    void portUnavailable(const QString& text);
    // Every frame, for the log.
    void frameSent(OutputValue value);

private:
    void sendNext();
    void tryOpen();
    void onAnswered();
    void onWrongAnswer(const QByteArray& bytes);
    void onAnswerTimeout();
    void onPortLost(const QString& reason);

    BoardLink link_;
    int answerTimeoutMs_;
    QTimer answerTimer_;
    QTimer reopenTimer_;
    std::deque<OutputValue> waiting_;
    std::optional<OutputValue> inFlight_;
    std::optional<OutputValue> confirmed_;
    std::optional<OutputValue> commanded_;
    bool unavailableSaid_ = false;
};
