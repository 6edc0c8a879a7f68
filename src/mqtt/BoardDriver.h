// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "link/BoardSession.h"
#include "link/SequencePlay.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// The board as the daemon keeps it, on the board session every program shares: a port that
// does not open or went away is tried again every two seconds, and once it is open the board
// gets the --initial value, or else the last value commanded, so that what it holds is known;
// at the first opening without either, the value the board last confirmed (kept in the runtime
// folder by every program) stands for what it holds.
// Also says the board's status as the daemon publishes it.
class BoardDriver : public QObject {
    Q_OBJECT
public:
    static constexpr int ReopenIntervalMs = 2000;
    // The status while the port is not open, lost or not yet opened.
    static QString portGoneStatus() { return QStringLiteral("port perdu"); }

    // The profile's start value goes out at each opening unless `initialValue` is given, which
    // replaces it.
    BoardDriver(const PortSettings& line, int answerTimeoutMs,
                std::optional<OutputValue> initialValue, BoardProfile profile = {},
                QObject* parent = nullptr);

    // Opens the port; when it cannot be opened now, portUnavailable() is said and it is tried
    // again every two seconds.
    void start();
    // Sends `value` after the frames already waiting. A channel's command (Manual) wins over
    // the others of its group, a whole value does not.
    void submit(OutputValue value, OutputGuard::Command kind = OutputGuard::Command::Exact);
    // The number frameDone() will say the next submitted frame under (its verdict may come
    // before submit() returns).
    quint64 nextFrameId() const { return session_.nextId(); }
    // Ends the play if one is going (with its final value, unless `finalValue` is given), then
    // sends `finalValue` if given, as after `signalName`, and closes the port; bounded in time.
    void finish(std::optional<OutputValue> finalValue, const QString& signalName);

    SequencePlay& play() { return *play_; }
    const SequencePlay& play() const { return *play_; }
    const BoardProfile& profile() const { return session_.profile(); }
    // Why the rules refuse `value` from what was sent; empty when they do not.
    QString refusalOf(OutputValue value, OutputGuard::Command kind) const {
        return session_.guarded().plan(value, kind).refusal;
    }
    // The run's own final value, or else the profile's safe value.
    std::optional<OutputValue> finalValue(std::optional<OutputValue> runsOwn) const {
        return session_.finalValue(runsOwn);
    }
    bool isOpen() const { return session_.isOpen(); }
    // The port's loss, said `when` it was found.
    BoardFault lostFault(const QString& when) const { return session_.lostFault(when); }
    // The value last answered by the board since start, else the one it last confirmed before
    // (kept in the runtime folder), if any.
    std::optional<OutputValue> confirmed() const {
        return session_.confirmed() ? session_.confirmed() : kept_;
    }
    // The value last sent, answered or not: what the last frame left on the board, as far as
    // anything is known.
    std::optional<OutputValue> commanded() const { return commanded_; }

signals:
    void answered(OutputValue value);
    // The frame submit() numbered `id` has its verdict, whatever it is.
    void frameDone(quint64 id);
    // The same verdict whole, just before frameDone().
    void frameEnded(const BoardSession::Result& result);
    // A frame outside a play that the board did not take (a play says its own end).
    void frameFailed(const BoardFault& fault);
    void portOpened();
    // The port cannot be opened, or went away; said once until the port is open again.
    void portUnavailable(const QString& text);
    // Every frame, for the log.
    void frameSent(OutputValue value);
    // Outputs turned off for having been on their longest time, said once.
    void outputTurnedOff(const QString& text);
    // "online": the port is open and the board answered the last frame (with --initial, once
    // it answered that value), or its last confirmed value is known; "sorties inconnues": open,
    // but nothing is known of the outputs until a whole value is sent; "pas de réponse": a
    // frame went unanswered; "port perdu".
    void statusChanged(const QString& status);

private:
    void tryOpen();
    void onFrameEnded(const BoardSession::Result& result);
    void setStatus(const QString& status);
    // Handles events until `done` holds or `timeoutMs` has passed.
    static void waitFor(const std::function<bool()>& done, int timeoutMs);

    BoardSession session_;
    std::unique_ptr<SequencePlay> play_;
    std::optional<OutputValue> initialValue_;
    std::optional<OutputValue> commanded_;
    std::optional<OutputValue> kept_;
    QTimer reopenTimer_;
    bool unavailableSaid_ = false;
    QString status_;
};
