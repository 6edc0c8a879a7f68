// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"
#include "core/DeadlineTimer.h"
#include "link/BoardFault.h"
#include "link/BoardLink.h"
#include "link/GuardedOutput.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

// The board as a program without a window talks to it: frames go out one at a time, each
// answer is awaited before the next frame, and every frame ends in one verdict that says what
// happened in French. Event-driven: a daemon lets its event loop run it, a command waits on it
// in a loop of its own. Every frame goes through the guard (GuardedOutput, which without a
// profile writes its value at once), on the wire through writeGuarded() then writeWire(), and
// every answer through settle(), so that a rule on what may go out, or a record of what went out
// and what came back, has one place to sit. With a board profile, a frame
// is carried out by the profile's rules (GuardedOutput): it may go out as two frames on the wire
// (the group's others off, then the value the dead time after the board answered the first), with
// one verdict for the whole; a value the rules refuse ends as Refused with nothing sent; an output
// on its longest time is turned off by a frame of the session's own; the start value goes out at
// each opening.
class BoardSession : public QObject {
    Q_OBJECT
public:
    using Clock = DeadlineTimer::Clock;
    using Duration = Clock::duration;

    enum class Outcome {
        Answered,
        NoAnswer,
        LateAnswer,
        WrongAnswer,
        PortLost,
        Abandoned,
        Refused
    };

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
        // The wait as a message says it when no answer came; empty: the time waited, the watch
        // for a late answer included ("en 600 ms").
        QString awaitedText;
        // Whether the line is watched a while past the wait, to tell a board that answers late
        // from one that does not answer at all.
        bool watchLate = true;
        // How the board profile's rules take it: a user's command lets its newcomer win over
        // the others of its group; a step or a final value goes out as given, or is refused.
        OutputGuard::Command command = OutputGuard::Command::Exact;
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

    // The rules every frame is carried out by from now on; the default profile changes nothing.
    void setProfile(BoardProfile profile) { guarded_.setProfile(std::move(profile)); }
    const BoardProfile& profile() const { return guarded_.profile(); }
    const GuardedOutput& guarded() const { return guarded_; }
    // What the board holds, known from elsewhere (a value kept by an earlier program): the rules
    // then count from it rather than from outputs in an unknown state.
    void boardHolds(OutputValue value) { guarded_.frameSentElsewhere(value); }
    // The value a run leaves on the board when it ends: its own, or else the profile's safe
    // value; none when there is neither.
    std::optional<OutputValue> finalValue(std::optional<OutputValue> runsOwn) const {
        return profile().endValue(runsOwn);
    }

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
    // Nothing in flight or queued, and no output waiting to be turned off for its maximum.
    bool isSettled() const { return isIdle() && !guarded_.hasWork(); }
    // The number the next send() gives: a verdict may come before send() returns.
    quint64 nextId() const { return lastId_ + 1; }
    int queuedCount() const { return int(queue_.size()); }

    // While frameSent() is said: the hold the board profile's plan put before that frame on the
    // wire, from its frame's first (a dead time, with the guard's margin); zero for a frame
    // sent without one.
    Duration plannedHold() const { return plannedHold_; }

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
    // Outputs were turned off for having been on their longest time: "Voie 3 éteinte au bout
    // de sa durée maximale (2000 ms)", said once.
    void outputTurnedOff(OutputValue channels, const QString& text);

private:
    enum class Wait { None, Answer, LateAnswer };

    void sendNext();
    // One frame on the wire for the frame in flight, or a turn-off of the session's own.
    void writeWire(OutputValue value);
    void writeGuarded(OutputValue value);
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
    GuardedOutput guarded_;
    // The reason of the guard's frame being written.
    OutputGuard::DueFrame due_;
    // The value of the last frame on the wire.
    OutputValue wireValue_ = 0;
    Duration plannedHold_{};
    std::chrono::milliseconds answerTimeout_ = BoardLink::UsualAnswerTime;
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
