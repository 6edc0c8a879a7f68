// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileVerdictText.h"
#include "cli/Interruption.h"
#include "cli/PlayPreview.h"
#include "cli/PortFailureText.h"
#include "cli/ProgressLine.h"
#include "cli/RealTime.h"
#include "cli/ScheduleText.h"
#include "cli/SequenceInput.h"
#include "core/AppError.h"
#include "core/SequenceFile.h"
#include "core/ValueArgument.h"
#include "link/BoardFaultText.h"

#include <QLocale>

#include <optional>

using Clock = EventWait::Clock;
using Outcome = BoardSession::Outcome;
using std::chrono::milliseconds;

namespace {

// How long the line is watched past the deadline for an answer that comes late, so that a
// late board is not taken for a silent one: the answer's time-out, within these bounds.
constexpr milliseconds ShortestLateWindow{500};
constexpr milliseconds LongestLateWindow{1000};
// The answer to --final after a signal: the user asked to stop, and a board that answers at
// all does so within a few milliseconds.
constexpr milliseconds FinalAnswerAfterSignal{100};

// "9,8 ms": a tenth of a millisecond, the trailing ",0" dropped.
QString roundedMs(Clock::duration duration) {
    const double ms =
        double(std::chrono::duration_cast<std::chrono::microseconds>(duration).count()) / 1000.0;
    QString text = QLocale(QLocale::French).toString(ms, 'f', 1);
    if (text.endsWith(QStringLiteral(",0")))
        text.chop(2);
    return text + QStringLiteral(" ms");
}

// The port open, events handled, the signals caught: what both commands run inside.
class BoardRun {
public:
    explicit BoardRun(const Plan& plan)
        : plan_(plan), startedAt_(Clock::now()), session_(link_, wait_) {}

    // An exit code when the port does not open.
    std::optional<int> open() {
        if (plan_.realtime) {
            const QString granted = raiseScheduling();
            if (plan_.verbose)
                printErrorRaw(QStringLiteral("%1 : ordonnancement %2\n")
                                  .arg(millisecondsText(sinceStart()), granted));
        }
        link_.settings() = plan_.line;
        try {
            link_.open();
        } catch (const AppError& error) {
            printError(openFailureText(plan_.line, error));
            return ExitPortUnopened;
        }
        return std::nullopt;
    }

    // The frame of `value` and its answer, within the answer's time-out and, when a step
    // follows, within a step's time: a later answer would make the next step late.
    Outcome exchange(OutputValue value, bool stepFollows = false) {
        const milliseconds timeOut(plan_.answerTimeoutMs);
        cutByNextStep_ = stepFollows && plan_.stepMs < plan_.answerTimeoutMs;
        awaited_ = cutByNextStep_ ? milliseconds(plan_.stepMs) : timeOut;
        return session_.exchange(value, awaited_, lateWindow(),
                                 [this] { return interruption_.requested(); });
    }

    // The final value, answered in its own time-out, shorter after a signal.
    Outcome exchangeFinal(OutputValue value) {
        const milliseconds timeOut =
            interrupted() ? std::min(FinalAnswerAfterSignal, milliseconds(plan_.answerTimeoutMs))
                          : milliseconds(plan_.answerTimeoutMs);
        cutByNextStep_ = false;
        awaited_ = timeOut;
        return session_.exchange(value, timeOut, lateWindow(), [] { return false; });
    }

    // Waits until `at`; false when interrupted or the port went away first.
    bool waitUntil(Clock::time_point at) {
        return session_.waitUntil(at, [this] { return interruption_.requested(); });
    }
    bool interrupted() const { return interruption_.requested(); }
    bool portOpen() const { return link_.isConnected() && !session_.lost(); }
    Clock::time_point writtenAt() const { return session_.writtenAt(); }
    Clock::duration answerDelay() const { return session_.answerDelay(); }
    Clock::duration sinceStart() const { return Clock::now() - startedAt_; }
    int interruptedExit() const { return ExitInterrupted + interruption_.signalNumber(); }
    QString signalName() const { return interruption_.signalName(); }

    // Prints what went wrong with the frame of `value` (`what` names it) and gives the exit code.
    int failure(Outcome outcome, OutputValue value, const QString& what) const {
        const QString frame = QStringLiteral("%1 (valeur %2)").arg(what, outputValueText(value));
        switch (outcome) {
        case Outcome::NoAnswer:
            printError(noAnswerText(frame, awaitedText(), plan_.line));
            return ExitNoAnswer;
        case Outcome::LateAnswer:
            printError(QStringLiteral("la carte a répondu trop tard à %1 : réponse reçue %2 "
                                      "après la trame, au-delà de l'attente de %3")
                           .arg(frame, roundedMs(session_.answerDelay()), roundedMs(awaited_)));
            return ExitNoAnswer;
        case Outcome::WrongAnswer:
            printError(wrongAnswerText(session_.received(), frame, plan_.line));
            return ExitWrongAnswer;
        case Outcome::PortLost:
            return portLost(QStringLiteral("à ") + frame);
        case Outcome::Answered:
        case Outcome::Stopped:
            break;
        }
        return ExitDone;
    }

    // The port went away `when` ("pendant le pas 3, passage 1").
    int portLost(const QString& when) const {
        const QString text = session_.failure().isEmpty()
                                 ? portLostText(plan_.line.port, when)
                                 : portFailedText(plan_.line.port, when, session_.failure());
        printError(text + QStringLiteral(", puis relancez"));
        return ExitPortLost;
    }

    void close() {
        if (link_.isConnected())
            link_.close();
    }

private:
    Clock::duration lateWindow() const {
        return std::clamp<Clock::duration>(milliseconds(plan_.answerTimeoutMs), ShortestLateWindow,
                                           LongestLateWindow);
    }

    QString awaitedText() const {
        if (cutByNextStep_)
            return QStringLiteral("avant le pas suivant (--step %1)").arg(plan_.stepMs);
        return QStringLiteral("en %1").arg(roundedMs(awaited_));
    }

    const Plan& plan_;
    Clock::time_point startedAt_;
    Clock::duration awaited_{};
    bool cutByNextStep_ = false;
    BoardLink link_;
    EventWait wait_;
    BoardSession session_;
    Interruption interruption_;
};

} // namespace

int runSend(const Plan& plan) {
    BoardRun run(plan);
    if (const auto failed = run.open())
        return *failed;
    for (qsizetype i = 0; i < plan.values.size(); ++i) {
        if (i > 0 && plan.holdMs > 0 && !run.waitUntil(Clock::now() + milliseconds(plan.holdMs)))
            break;
        if (run.interrupted() || !run.portOpen())
            break;
        const OutputValue value = plan.values[i];
        const QString what = QStringLiteral("la trame %1/%2").arg(i + 1).arg(plan.values.size());
        const Outcome outcome = run.exchange(value);
        if (outcome == Outcome::Stopped)
            break;
        if (outcome != Outcome::Answered) {
            const int code = run.failure(outcome, value, what);
            run.close();
            return code;
        }
        if (plan.verbose)
            printErrorRaw(QStringLiteral("%1 : valeur %2 envoyée, réponse « U » en %3\n")
                              .arg(millisecondsText(run.sinceStart()), outputValueText(value),
                                   millisecondsText(run.answerDelay())));
    }
    const bool lost = !run.portOpen();
    run.close();
    if (run.interrupted()) {
        printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
        return run.interruptedExit();
    }
    if (lost)
        return run.portLost(QStringLiteral("entre deux trames"));
    return ExitDone;
}

int runPlay(const Plan& plan) {
    const QString& path = plan.files.front();
    const SequenceInput input = readSequence(path);
    if (input.result.verdict != SequenceFile::Verdict::Valid) {
        printError(displayName(path) + QStringLiteral(" : ") + refusalText(input));
        return ExitFileRefused;
    }
    const auto& steps = input.result.steps;
    const int stepCount = int(steps.size());
    const int first = plan.from.value_or(1);
    const int last = plan.to.value_or(stepCount);
    for (const auto& [option, step] : {std::pair{"--from", first}, std::pair{"--to", last}}) {
        if (step > stepCount) {
            printError(QStringLiteral("%1 %2 : %3 n'a que %4 pas")
                           .arg(QLatin1String(option))
                           .arg(step)
                           .arg(displayName(path))
                           .arg(stepCount));
            return ExitUsage;
        }
    }
    if (first > last) {
        printError(
            QStringLiteral("--from %1 est après le dernier pas joué (%2)").arg(first).arg(last));
        return ExitUsage;
    }

    const StepSchedule schedule(first, last, plan.loop ? 0 : plan.repeat,
                                milliseconds(plan.stepMs));
    if (plan.dryRun)
        return printPlayPreview(schedule, steps, plan.finalValue) ? ExitDone : ExitOutputFailed;
    BoardRun run(plan);
    if (const auto failed = run.open())
        return *failed;
    ProgressLine progress(schedule, plan.verbose);

    // Until `at`, the progress line redrawn meanwhile; false when the play is to end.
    int code = ExitDone;
    Clock::time_point start = Clock::now();
    qint64 frame = 0;
    const auto waitForStep = [&](Clock::time_point at) {
        for (auto tick = progress.nextTick(); frame > 0 && tick && start + *tick < at;
             tick = progress.nextTick()) {
            if (!run.waitUntil(start + *tick))
                return false;
            if (!progress.tick(frame - 1, Clock::now() - start)) {
                code = ExitOutputFailed;
                return false;
            }
        }
        return run.waitUntil(at);
    };
    const auto stepName = [&](qint64 k) {
        return QStringLiteral("le pas %1, passage %2")
            .arg(schedule.stepOf(k))
            .arg(schedule.passOf(k));
    };

    for (; schedule.endless() || frame < schedule.frameCount(); ++frame) {
        if (frame > 0 && !waitForStep(start + schedule.dueOf(frame)))
            break;
        if (run.interrupted() || !run.portOpen())
            break;
        const OutputValue value = valueOfStep(steps[std::size_t(schedule.stepOf(frame) - 1)]);
        const bool lastFrame = frame + 1 == schedule.frameCount();
        const Outcome outcome = run.exchange(value, !lastFrame);
        if (outcome == Outcome::Stopped)
            break;
        if (outcome != Outcome::Answered) {
            progress.finish();
            code = run.failure(outcome, value,
                               QStringLiteral("la trame du ") + stepName(frame).mid(3));
            break;
        }
        // Steps are counted from the moment the first frame was handed to the system, so that
        // however long that first write took, step 1 lasts its full time like the others.
        if (frame == 0)
            start = run.writtenAt();
        if (!progress.sent(frame, value, run.sinceStart(), Clock::now() - start,
                           run.answerDelay())) {
            code = ExitOutputFailed;
            ++frame;
            break;
        }
    }
    // The last step lasts its time too, so that what follows in a script comes after it.
    if (code == ExitDone && !run.interrupted() && run.portOpen() && frame == schedule.frameCount())
        waitForStep(start + schedule.dueOf(frame));
    if (!progress.finish() && code == ExitDone)
        code = ExitOutputFailed;
    if (code == ExitDone && !run.interrupted() && !run.portOpen())
        code = run.portLost(QStringLiteral("pendant ") + stepName(std::max<qint64>(frame - 1, 0)));

    // The outputs are left as asked on every end where the port is still there.
    bool finalSet = false;
    if (plan.finalValue && run.portOpen()) {
        const Outcome outcome = run.exchangeFinal(*plan.finalValue);
        finalSet = outcome == Outcome::Answered;
        if (!finalSet) {
            const int finalCode = run.failure(outcome, *plan.finalValue, QStringLiteral("--final"));
            if (code == ExitDone && !run.interrupted())
                code = finalCode;
        }
    }
    run.close();
    if (code == ExitDone && run.interrupted()) {
        printError(QStringLiteral("interrompu par %1 après %2 trame(s)%3")
                       .arg(run.signalName())
                       .arg(frame)
                       .arg(finalSet ? QStringLiteral(" ; sorties mises à %1")
                                           .arg(outputValueText(*plan.finalValue))
                                     : QString()));
        return run.interruptedExit();
    }
    return code;
}
