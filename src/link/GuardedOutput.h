// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/DeadlineTimer.h"
#include "core/OutputGuard.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The board profile's rules carried out on a line: the output guard's frames written when they
// fall due, the dead time of a group and the turn-offs of outputs on their longest time
// included, on a timer of its own. Every writer of frames puts them through one of these, so
// that the rules hold alike in every program: the board session for ondavel-cli and
// ondavel-mqtt, and a window that writes straight to its BoardLink:
//
//     guarded.setLine({[] { return true; }, [&](OutputValue v) { link.write(v); }});
//     const QString refusal = guarded.command(value, OutputGuard::Command::Manual);
//
// Without a profile (the default), a command is its value at once and nothing else ever goes
// out: the program acts as it did before profiles.
class GuardedOutput : public QObject {
    Q_OBJECT
public:
    // A frame held back for the dead time goes out this much after its time rather than just
    // at it: the board must see the whole gap, whatever the line and its reader add to one
    // frame and not to the other.
    static constexpr std::chrono::milliseconds HeldFrameMargin{1};

    struct Line {
        // The line may take a frame now (a writer that awaits each answer says no until then,
        // and calls pump() once it may).
        std::function<bool()> ready = [] { return true; };
        // Writes the frame of the value now.
        std::function<void(OutputValue)> write;
        // For a writer that does not await each answer before the next frame (the window): the
        // last frame written has no answer yet. A frame held for the dead time waits for that
        // answer too, at most `answerWait` from the frame before; without it, the command is
        // given up and heldFrameUnanswered() said. Unset: the writer awaits answers itself.
        std::function<bool()> unanswered = nullptr;
        std::chrono::milliseconds answerWait{0};
    };

    explicit GuardedOutput(QObject* parent = nullptr);

    void setLine(Line line) { line_ = std::move(line); }
    // The board's outputs are unknown again under a new profile.
    void setProfile(BoardProfile profile);
    const BoardProfile& profile() const { return guard_.profile(); }
    // A profile that asks for something: without one, there is no start, safe or end value.
    bool active() const { return !guard_.profile().isEmpty(); }
    const OutputGuard& guard() const { return guard_; }

    // The frames of a command, or its refusal ("Voie 1 et Voie 2 sont du même groupe").
    FramePlan plan(OutputValue value, OutputGuard::Command kind) const {
        return guard_.plan(value, kind);
    }
    // Carries out an accepted plan, which replaces what was left of the one before.
    void follow(const FramePlan& plan);
    // plan() then follow(): the refusal, or empty when the frames are on their way.
    QString command(OutputValue value, OutputGuard::Command kind);
    // The value of the port's opening, and the safe value of a run's end (`override`, the run's
    // own final value, first); false when there is none.
    bool sendStart();
    bool sendSafe(std::optional<OutputValue> override = std::nullopt);

    // The board answered the last frame written: the dead time after what it turned off counts
    // from now (OutputGuard::frameAnswered). pump() then writes what may go out.
    void frameAnswered() { guard_.frameAnswered(); }
    // Writes what is due if the line is ready, and sets the timer for what falls due later.
    void pump();
    // Frames of a command are still to go.
    bool following() const { return guard_.following(); }
    // A frame is due, or will be (a plan's, or a turn-off).
    bool hasWork() const { return guard_.nextFrame().has_value(); }
    // What is left of the command being carried out is given up (its frame failed).
    void dropPlan() { guard_.follow(FramePlan{}); }
    // While a frame is written, and until the next: how long the plan of its command held it
    // back, from the command (its dead time, with the margin above, summed over the frames
    // before it); zero for a frame sent at once, none for a turn-off at a maximum on-time.
    std::optional<OutputGuard::Clock::duration> plannedHold() const { return plannedHold_; }
    // The outputs that have a maximum on-time.
    OutputValue limitedChannels() const {
        OutputValue limited = 0;
        for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel) {
            if (profile().maxOnTime[std::size_t(channel - 1)])
                limited |= BoardProfile::bitOf(channel);
        }
        return limited;
    }
    // The outputs with a maximum on-time that the last frame left on.
    OutputValue limitedOn() const {
        return OutputValue(guard_.lastSent().value_or(0) & limitedChannels());
    }
    // A frame written outside the guard (it then decides the outputs).
    void frameSentElsewhere(OutputValue value) { guard_.frameSent(value); }
    // The port closed: what the board holds is unknown, nothing more is due.
    void forgetBoard();

signals:
    // A frame of the guard's is about to be written (after the guard took it as sent).
    void frameDue(const OutputGuard::DueFrame& frame);
    // `channels` were turned off for their maximum on-time: `text` says so, once.
    void turnedOff(OutputValue channels, const QString& text);
    // A frame held for the dead time was not written: the frame before it had no answer within
    // the line's `answerWait`, so the board may not have switched off what the gap is for.
    void heldFrameUnanswered();

private:
    OutputGuard guard_;
    Line line_;
    DeadlineTimer timer_;
    OutputGuard::Clock::time_point lastWrittenAt_;
    // The holds of the plan followed before each of its frames, and its next frame's index.
    std::vector<OutputGuard::Clock::duration> planHolds_;
    std::size_t nextHold_ = 0;
    std::optional<OutputGuard::Clock::duration> plannedHold_ = OutputGuard::Clock::duration{};
    bool pumping_ = false;
};
