// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardRun.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/PortOwners.h"
#include "cli/ProgressLine.h"
#include "cli/RealTime.h"
#include "cli/RunProfile.h"
#include "core/MillisecondsText.h"
#include "link/SequencePlay.h"
#include "session/FaultCode.h"

BoardRun::BoardRun(const Plan& plan) : plan_(plan), startedAt_(Clock::now()) {
    session_.settings() = plan.line;
    session_.setAnswerTimeout(std::chrono::milliseconds(plan.answerTimeoutMs));
    QObject::connect(&session_, &BoardSession::frameEnded,
                     [this](const BoardSession::Result& result) {
                         // Frames other than the awaited one end through this signal too; their
                         // results must not pass for its answer.
                         if (result.id == awaited_)
                             last_ = result;
                     });
    QObject::connect(&session_, &BoardSession::portLost, [this] { lost_ = true; });
    // Said once, when it happens: the user may have counted on the output staying on.
    QObject::connect(&session_, &BoardSession::outputTurnedOff,
                     [](OutputValue, const QString& text) {
                         for (const QString& line : text.split(u'\n'))
                             printError(line);
                     });
}

// Returns nothing once the port is open, otherwise the exit code of a failure already printed.
std::optional<int> BoardRun::open(bool startValue) {
    const RunProfile profile = runProfile(plan_);
    if (!profile.refusal.isEmpty()) {
        printError(profile.refusal);
        return ExitUsage;
    }
    return open(profile.profile, startValue);
}

std::optional<int> BoardRun::open(const BoardProfile& profile, bool startValue) {
    // A copy, so that dropping the start value leaves the caller's profile as it was.
    BoardProfile rules = profile;
    if (!startValue)
        rules.startValue.reset();
    session_.setProfile(std::move(rules));
    if (plan_.realtime) {
        const QString granted = raiseScheduling();
        if (plan_.verbose)
            printErrorRaw(
                QStringLiteral("%1 : ordonnancement %2\n")
                    .arg(millisecondsText(sinceStart(), 3, TrailingZeros::Kept), granted));
    }
    if (const auto fault = session_.open()) {
        printError(fault->text + heldByOwnerText(plan_.line.port));
        return ExitPortUnopened;
    }
    return std::nullopt;
}

std::optional<BoardSession::Result> BoardRun::exchange(const BoardSession::Frame& frame,
                                                       bool untilItsVerdict) {
    last_.reset();
    // Taken before the send: the result is recognised by this id, even if it came during the call.
    awaited_ = session_.nextId();
    session_.send(frame);
    // There is no time limit here: the wait ends on the frame's result or, unless its verdict is
    // required, on a signal.
    wait_.until(Clock::now() + NoDeadline,
                [&] { return last_ || (!untilItsVerdict && interrupted()); });
    if (!last_)
        session_.abandon();
    return last_;
}

// True only when the time was reached; a lost port, a signal or the caller's cut gives false, even
// if it comes right at the deadline.
bool BoardRun::waitUntil(Clock::time_point at, const std::function<bool()>& cut) {
    const auto ended = [&] { return lost_ || interrupted() || (cut && cut()); };
    return !wait_.until(at, ended) && !ended();
}

// Waits for the outputs with a maximum on-time to go off. False means a frame failed meanwhile,
// its fault already printed; with no such output on, or the port gone at the start, it is true at
// once.
bool BoardRun::endPulses() {
    const OutputValue limited = session_.guarded().limitedOn();
    if (limited == 0 || !portOpen())
        return true;
    const BoardProfile& profile = session_.profile();
    for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel) {
        // Channels count from 1 and the maxima from 0: channel 1 reads maxOnTime[0].
        if (limited & BoardProfile::bitOf(channel))
            printError(QStringLiteral("%1 reste allumée %2 ms au plus : attente de son terme "
                                      "pour l'éteindre")
                           .arg(profile.channelLabel(channel))
                           .arg(*profile.maxOnTime[std::size_t(channel - 1)]));
    }
    std::optional<BoardFault> fault;
    // The frames awaited here are not sent through exchange(), so their faults are gathered
    // separately, the first one being kept.
    const auto watch = QObject::connect(&session_, &BoardSession::frameEnded,
                                        [&](const BoardSession::Result& result) {
                                            if (result.fault && !fault)
                                                fault = result.fault;
                                        });
    wait_.until(Clock::now() + NoDeadline,
                [&] { return session_.isSettled() || interrupted() || !portOpen(); });
    if (interrupted() && portOpen() && session_.guarded().limitedOn() != 0) {
        // On a signal the remaining on-time is not waited out: what is queued or under way gives
        // place to one last frame.
        session_.dropQueued();
        session_.abandon();
        // Clears only the limited outputs from the last value sent: 0x005 with 0x004 limited gives
        // 0x001. If nothing was sent, the value is 0.
        const OutputValue value = OutputValue(session_.guarded().guard().lastSent().value_or(0) &
                                              ~session_.guarded().limitedOn());
        // The verdict is required because the signal has already come and would otherwise end this
        // wait at once.
        const auto result =
            exchange(SequencePlay::finalFrame(
                         value, std::chrono::milliseconds(plan_.answerTimeoutMs), signalName()),
                     true);
        if (result && result->fault && !fault)
            fault = result->fault;
    }
    // The handler writes to a local variable by reference, so it must not outlive this call.
    QObject::disconnect(watch);
    if (fault)
        failure(*fault);
    return !fault;
}

int BoardRun::interruptedExit() const {
    // The signal's number is added to the base code: SIGTERM, 15, gives ExitInterrupted + 15.
    return ExitInterrupted + interruption_.signalNumber();
}

int BoardRun::exitCodeOf(BoardFault::Kind kind) {
    // The leading :: reaches the free function; without it this method would call itself.
    return ::exitCodeOf(kind);
}

int BoardRun::failure(const BoardFault& fault) {
    // A lost port is the user's to mend before anything runs again.
    printError(fault.kind == BoardFault::Kind::PortLost
                   ? fault.text + QStringLiteral(", puis relancez")
                   : fault.text);
    return exitCodeOf(fault.kind);
}
