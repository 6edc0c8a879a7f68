// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/DeadlineTimer.h"
#include "core/PlayRequest.h"
#include "core/StepSchedule.h"
#include "link/BoardSession.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// A sequence played on a board session, step after step on its StepSchedule, and how it ends.
// Each step goes out at its time from the start, never before the board has answered the step
// before it; that answer must come within a step (or the answer's time-out, if shorter), so a
// step that cannot go out on time ends the play with the fault that held it, said with its
// step and pass: nothing is ever skipped. Every end where the port is still there (the last
// step over, a stop, a signal, a fault of the board) sends the final value, if there is one;
// a lost port sends nothing.
class SequencePlay : public QObject {
    Q_OBJECT
public:
    using Clock = BoardSession::Clock;
    using Duration = BoardSession::Duration;

    // After a signal the user wants out, and a board that answers at all does so within a few
    // milliseconds: the final value's answer is awaited this long at most.
    static constexpr std::chrono::milliseconds FinalAnswerAfterSignal{100};

    struct Request {
        std::vector<OutputValue> steps; // the file's steps, its step 1 first
        StepSchedule schedule{1, 1, 1, std::chrono::milliseconds(1000)};
        std::optional<OutputValue> finalValue;
    };
    // The play `play` asks for of the file's `steps`, checked beforehand, ending on its own
    // final value or else the profile's safe value.
    static Request requestOf(const PlayRequest& play, const std::vector<StepTable::Step>& steps,
                             const BoardProfile& profile);
    enum class End { Completed, Stopped, Interrupted, Fault };
    struct Ending {
        End end = End::Completed;
        // End::Fault: the board's fault that ended it.
        std::optional<BoardFault> fault;
        // Frames of the play that went out, answered or not (the final value not counted).
        qint64 framesSent = 0;
        // The final value went out and the board answered it.
        bool finalSet = false;
        std::optional<BoardFault> finalFault;
        // End::Interrupted: the signal's name.
        QString signalName;
    };

    explicit SequencePlay(BoardSession& session, QObject* parent = nullptr);

    // Starts the play (a play still going is cancelled); its first step goes out at once.
    void start(Request request);
    // Ends the play where it is: the frame in flight is given up and the final value goes out
    // (unless `withFinal` is false). With a signal's name, the play is said interrupted by it
    // and the final value's answer is awaited only briefly.
    void stop(const QString& signalName = {}, bool withFinal = true);
    // Ends the play at once, its final value neither sent nor awaited any longer (ended() says
    // Stopped when it was still stepping, else the end it had).
    void cancel();
    // Until ended() has been said, the final value's verdict included.
    bool isPlaying() const { return phase_ != Phase::Idle; }
    // Steps are going out (not yet at the end or the final value).
    bool isStepping() const { return phase_ == Phase::Stepping || phase_ == Phase::LastStep; }
    const Request& request() const { return request_; }
    BoardSession& session() { return session_; }
    // The file's step and the pass of the last frame that went out; 0 before the first.
    int step() const { return step_; }
    int pass() const { return pass_; }
    // When the first frame went out: the play's clock counts from there.
    Clock::time_point startedAt() const { return start_; }

    // The last value of a play or of a program, `value`; after a signal (`signalName`), its
    // answer is awaited only briefly.
    static BoardSession::Frame finalFrame(OutputValue value,
                                          std::chrono::milliseconds answerTimeout,
                                          const QString& signalName);
    // How messages name frame k of the play: "la trame du pas 3, passage 1 (valeur 3FF)".
    static QString frameName(const StepSchedule& schedule, qint64 frame, OutputValue value);

signals:
    // Frame k went out at `writtenAt`, its first frame on the wire `value`; it was due at `due`
    // (frame 0 is due when it goes out: the play's clock starts there).
    void stepSent(qint64 frame, OutputValue value, SequencePlay::Clock::time_point due,
                  SequencePlay::Clock::time_point writtenAt);
    // Another frame on the wire for frame k, `value`, which the board profile's plan held back
    // (the others of a group off first, the newcomer a dead time later), went out at
    // `writtenAt`; the plan gave it `due`, the step's due time plus the hold.
    void heldFrameSent(qint64 frame, OutputValue value, SequencePlay::Clock::time_point due,
                       SequencePlay::Clock::time_point writtenAt);
    // Frame k went out and the board answered it.
    void stepAnswered(qint64 frame, OutputValue value, SequencePlay::Clock::time_point writtenAt,
                      SequencePlay::Duration answerDelay);
    // The step or the pass changed.
    void stateChanged();
    void ended(const SequencePlay::Ending& ending);

private:
    enum class Phase { Idle, Stepping, LastStep, Final };

    void sendStep();
    void onFrameEnded(const BoardSession::Result& result);
    void onPortLost();
    void finish(End end, std::optional<BoardFault> fault = std::nullopt,
                const QString& signalName = {}, bool withFinal = true);

    BoardSession& session_;
    Request request_;
    Phase phase_ = Phase::Idle;
    qint64 frame_ = 0; // the next frame to go out
    // The session's number of the play's frame awaiting its verdict (the final value's too).
    quint64 awaited_ = 0;
    int step_ = 0;
    int pass_ = 0;
    // The frames on the wire of the step in flight so far, and the time its plan counts from.
    int wireFrames_ = 0;
    Clock::time_point stepBase_;
    Clock::time_point start_;
    DeadlineTimer stepTimer_;
    Ending ending_;
};

Q_DECLARE_METATYPE(SequencePlay::Ending)
