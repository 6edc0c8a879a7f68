// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"
#include "core/OutputGuard.h"
#include "core/ProfileBreach.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

class BoardLink;
class GuardedOutput;
class OutputModel;

// Where every frame of the window goes out, manual or played: through the guard
// (GuardedOutput, as ondavel-cli and ondavel-mqtt), which without a profile writes each command's
// value at once and with one may send a command as two frames the dead time apart, refuse it,
// turn an output off at its maximum on-time, and sends the start and safe values. The second of two
// frames waits for the board's answer to the first and counts the dead time from it; when that
// answer does not come in time, it is not sent and the answer is said missing (answerMissing). Each
// frame is shown in "Sorties effectives" before the link writes it, so that the field tells what
// was tried even if the write fails.
class WindowOutput : public QObject {
    Q_OBJECT
public:
    WindowOutput(OutputModel& outputs, BoardLink& link, QObject* parent = nullptr);

    // Puts `value` on the board: its frame, or the guard's frames of it. Returns the refusal
    // ("Voie 1 et Voie 2 sont du même groupe"), nothing sent, or empty. A write that fails now
    // throws AppError; one that fails later (a frame held for the dead time, a turn-off) is shown
    // in the application's error box.
    QString send(OutputValue value, OutputGuard::Command kind = OutputGuard::Command::Exact);
    // The profile's start value when the port opens, its safe value when a run ends or the
    // window quits; nothing without one.
    void sendStart();
    void sendSafe();
    // The port is about to close, or the window to quit: nothing will watch the board any more.
    // The profile's safe value goes out, or else, without one, the outputs that have a maximum
    // on-time go off; nothing without a profile. Returns whether anything was sent.
    bool sendEnd();
    // Waits, the user's input held back, until the frames of the last command are out and
    // answered, or AnswerWait after the last went out or was due (a missing answer is then said
    // as ever, by the next frame's write).
    void awaitAnswers();
    // The port closed: the board's outputs are unknown, nothing more goes out.
    void forgetBoard();
    // The rules apply from now on, counted from what the board holds when that is known.
    void setProfile(const BoardProfile& profile);
    // What the board holds that `profile`'s rules forbid; none while it is unknown.
    std::vector<ProfileBreach> breachesUnder(const BoardProfile& profile) const;
    // The value last put on the line since the port opened, none before.
    std::optional<OutputValue> boardValue() const { return onSince_.value(); }
    // While a frame is written: how long the plan of its command held it back (a dead time),
    // zero without a profile, none for a turn-off (GuardedOutput::plannedHold).
    std::optional<std::chrono::nanoseconds> plannedHold() const;
    // The value the board will hold once the frames of the last command are out.
    OutputValue commandedValue() const { return commanded_; }

    // How long an answer is awaited before the port closes: as long as ondavel-cli and
    // ondavel-mqtt wait for one by default.
    static constexpr std::chrono::milliseconds AnswerWait{100};

signals:
    // Outputs were turned off for having been on their longest time: `text` says which.
    void turnedOff(const QString& text);

private:
    void writeFrame(OutputValue value);
    // Since when each output is on, and when the last frame went out.
    void noteFrame(OutputValue value);
    template <typename Send> void now(Send send);

    OutputModel& outputs_;
    BoardLink& link_;
    GuardedOutput* guarded_;
    // A command is being sent from a handler, which reports a failed write itself.
    bool sending_ = false;
    OutputValue commanded_ = 0;
    OutputsOnSince onSince_;
    std::chrono::steady_clock::time_point lastFrameAt_;
};

// The window's one way to put a value on the board (see WindowOutput::send).
inline QString SendOutputs(WindowOutput& output, OutputValue value,
                           OutputGuard::Command kind = OutputGuard::Command::Exact) {
    return output.send(value, kind);
}
