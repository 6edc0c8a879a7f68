// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/DeadlineTimer.h"
#include "link/BoardFault.h"
#include "link/BoardLink.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>

// The board as a program without a window talks to it: frames go out one at a time, each
// answer is awaited before the next frame, and every frame ends in one verdict that says what
// happened in French. Event-driven: a daemon lets its event loop run it, a command waits on it
// in a loop of its own. Every frame goes through writeFrame() and every answer through
// settle(), so that a rule on what may go out, or a record of what went out and what came
// back, has one place to sit.
class BoardSession : public QObject {
    Q_OBJECT
public:
    using Clock = DeadlineTimer::Clock;
    using Duration = Clock::duration;

    enum class Outcome { Answered, NoAnswer, LateAnswer, WrongAnswer, PortLost, Abandoned };

    // A frame to send and how its verdict is worded.
    struct Frame {
        Frame() = default;
        Frame(OutputValue frameValue, QString frameName)
            : value(frameValue), name(std::move(frameName)) {}

        OutputValue value = 0;
        // How messages name it: "la trame 2/5 (valeur 3FF)".
        QString name;
        // How long its answer is waited for, from the moment it went out; zero: the session's
        // answer time-out.
        Duration answerWithin{};
        // The wait as a message says it when no answer came; empty: "en 100 ms".
        QString awaitedText;
        // Whether the line is watched a while past the wait, to tell a board that answers late
        // from one that does not answer at all.
        bool watchLate = true;
    };
    struct Result {
        // The number send() gave the frame.
        quint64 id = 0;
        Frame frame;
        Outcome outcome = Outcome::Answered;
        Clock::time_point writtenAt;
        // Answered and LateAnswer: from the frame's write to its answer.
        Duration answerDelay{};
        // Every outcome but Answered and Abandoned.
        std::optional<BoardFault> fault;
    };

    explicit BoardSession(QObject* parent = nullptr);

    BoardLink& link() { return link_; }
    PortSettings& settings() { return link_.settings(); }
    const PortSettings& settings() const { return const_cast<BoardLink&>(link_).settings(); }
    void setAnswerTimeout(std::chrono::milliseconds timeout) { answerTimeout_ = timeout; }
    std::chrono::milliseconds answerTimeout() const { return answerTimeout_; }

    // Opens the port the settings name; the fault says why it does not open.
    std::optional<BoardFault> open();
    // Frames waiting are dropped, the one in flight is given up.
    void close();
    bool isOpen() const { return link_.isConnected(); }

    // Sends the frame once those before it have their verdict; frameEnded() gives its own,
    // under the number returned here (counted from 1 for the session's life).
    quint64 send(Frame frame);
    // Frames waiting behind the one in flight are dropped.
    void dropQueued();
    // The frame in flight is given up: its answer is no longer awaited (frameEnded() says
    // Abandoned), and the next frame may go out at once.
    void abandon();
    bool isIdle() const { return !inFlight_ && queue_.empty(); }
    // The number the next send() gives: a verdict may come before send() returns.
    quint64 nextId() const { return lastId_ + 1; }
    bool hasFrameInFlight() const { return inFlight_.has_value(); }
    int queuedCount() const { return int(queue_.size()); }

    // The value the board last answered 'U' to, since this session began.
    std::optional<OutputValue> confirmed() const { return confirmed_; }
    // The port's loss, said `when` ("pendant le pas 3, passage 1"), with the system's cause
    // when a read or a write failed rather than the device going away.
    BoardFault lostFault(const QString& when) const;

signals:
    // Frame `id` was handed to the system at `at`.
    void frameSent(OutputValue value, BoardSession::Clock::time_point at, quint64 id);
    // The board answered 'U' to a frame, `delay` after it went out (late ones included).
    void answerTaken(OutputValue value, BoardSession::Clock::time_point at,
                     BoardSession::Duration delay);
    void frameEnded(const BoardSession::Result& result);
    void opened();
    // The port went away or failed, and is closed; after frameEnded() of a frame in flight.
    void portLost(const BoardFault& fault);

private:
    enum class Wait { None, Answer, LateAnswer };

    void sendNext();
    void writeFrame(quint64 id, const Frame& frame);
    void settle(Outcome outcome, std::optional<BoardFault> fault = std::nullopt);
    void onAnswered();
    void onWrongAnswer(const QByteArray& bytes);
    void onDeadline();
    void onLateDeadline();
    void onPortLost();
    void onReadFailed(int systemError);
    // What the system already holds for the port, taken before any verdict: a program that
    // looks late must not blame the board for it.
    void lookAtTheLine();

    BoardLink link_;
    std::chrono::milliseconds answerTimeout_{100};
    std::deque<std::pair<quint64, Frame>> queue_;
    std::optional<Frame> inFlight_;
    quint64 inFlightId_ = 0;
    quint64 lastId_ = 0;
    Wait wait_ = Wait::None;
    Clock::time_point writtenAt_;
    Clock::time_point answeredAt_;
    DeadlineTimer deadline_;
    DeadlineTimer lateDeadline_;
    std::optional<OutputValue> confirmed_;
    // The system's words for a failed read or write; empty when the device went away.
    QString failureCause_;
    bool lossSaid_ = false;
};

Q_DECLARE_METATYPE(BoardSession::Result)
