// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/CommandLine.h"
#include "cli/EventWait.h"
#include "cli/Interruption.h"
#include "link/BoardSession.h"

#include <chrono>
#include <functional>
#include <optional>

// What every command that opens the port runs inside: the board session on the plan's line,
// the program's events handled while it waits, SIGINT, SIGTERM and SIGHUP caught.
class BoardRun {
public:
    using Clock = EventWait::Clock;
    // Longer than any wait of a run: the wait ends on its condition.
    static constexpr std::chrono::hours NoDeadline{24};

    explicit BoardRun(const Plan& plan);

    // Takes the board profile (--profile, or else the user's own), raises the scheduling class
    // unless --no-realtime, then opens the port; an exit code, with the reason said, when the
    // profile is refused or the port does not open. With `startValue`, the profile's start
    // value goes out first (a command whose first frame follows at once has no use for it).
    std::optional<int> open(bool startValue = false);
    // The same with a profile the caller has taken already (and checked a sequence against).
    std::optional<int> open(const BoardProfile& profile, bool startValue = false);

    // The frame and its verdict; none when a signal came first (the frame went out, its answer
    // is no longer awaited). The last frame of a run, sent after a signal, is awaited whatever
    // comes (`untilItsVerdict`).
    std::optional<BoardSession::Result> exchange(const BoardSession::Frame& frame,
                                                 bool untilItsVerdict = false);
    // Waits until `at`; false when interrupted, the port went away or `cut` held first.
    bool waitUntil(Clock::time_point at, const std::function<bool()>& cut = {});

    EventWait& events() { return wait_; }
    BoardSession& session() { return session_; }
    bool interrupted() const { return interruption_.requested(); }
    bool portOpen() const { return session_.isOpen(); }
    Clock::duration sinceStart() const { return Clock::now() - startedAt_; }
    int interruptedExit() const;
    QString signalName() const { return interruption_.signalName(); }

    // An output with a maximum on-time left on at the end of a run would stay on for good, no
    // process being left to turn it off: the run waits for its time and turns it off itself (a
    // pulse), saying so, or at once after a signal. False when the turn-off failed (said).
    bool endPulses();

    // The exit code of a fault (cli/ExitCode.h).
    static int exitCodeOf(BoardFault::Kind kind);
    // Prints the fault, as a line a user reads through, and gives its exit code.
    static int failure(const BoardFault& fault);

    void close() { session_.close(); }

private:
    const Plan& plan_;
    Clock::time_point startedAt_;
    BoardSession session_;
    EventWait wait_;
    Interruption interruption_;
    std::optional<BoardSession::Result> last_;
    quint64 awaited_ = 0;
    bool lost_ = false;
};
