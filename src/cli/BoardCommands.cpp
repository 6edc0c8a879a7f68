// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileVerdictText.h"
#include "cli/Interruption.h"
#include "cli/PortFailureText.h"
#include "cli/StepSchedule.h"
#include "core/AppError.h"
#include "core/SequenceFile.h"
#include "core/ValueArgument.h"
#include "link/LineTiming.h"

#include <QLocale>

#include <csignal>
#include <optional>

using Clock = EventWait::Clock;
using Outcome = BoardSession::Outcome;
using std::chrono::milliseconds;

namespace {

// The port open, events handled, the signals caught: what both commands run inside.
class BoardRun {
public:
    explicit BoardRun(const Plan& plan) : plan_(plan), session_(link_, wait_) {}

    // An exit code when the port does not open.
    std::optional<int> open() {
        link_.settings() = plan_.line;
        try {
            link_.open();
        } catch (const AppError& error) {
            printError(openFailureText(plan_.line, error.message()));
            return ExitPortUnopened;
        }
        return std::nullopt;
    }

    Outcome exchange(OutputValue value) {
        cutByNextStep_ = false;
        return session_.exchange(value, Clock::now() + milliseconds(plan_.answerTimeoutMs));
    }
    // The answer is also due before `nextStep`: a later one would be taken for the next frame's.
    Outcome exchange(OutputValue value, Clock::time_point nextStep) {
        const Clock::time_point timeOut = Clock::now() + milliseconds(plan_.answerTimeoutMs);
        cutByNextStep_ = nextStep < timeOut;
        return session_.exchange(value, std::min(timeOut, nextStep));
    }

    // Waits until `at`, unless interrupted first; false when interrupted.
    bool waitUntil(Clock::time_point at) {
        return !wait_.until(at, [this] { return interruption_.requested(); });
    }
    bool interrupted() const { return interruption_.requested(); }
    Clock::time_point writtenAt() const { return session_.writtenAt(); }
    int interruptedExit() const { return ExitInterrupted + interruption_.signalNumber(); }
    QString signalName() const {
        return interruption_.signalNumber() == SIGTERM ? QStringLiteral("SIGTERM")
                                                       : QStringLiteral("SIGINT");
    }

    // Prints what went wrong with the frame of `value` (`what` names it) and gives the exit code.
    int failure(Outcome outcome, OutputValue value, const QString& what) const {
        const QString frame = QStringLiteral("%1 (valeur %2)").arg(what, outputValueText(value));
        switch (outcome) {
        case Outcome::NoAnswer:
            printError(
                QStringLiteral("la carte n'a pas répondu à %1 %2 : vérifiez qu'elle "
                               "est sous tension et reliée à %3, et qu'elle parle à %4")
                    .arg(frame,
                         cutByNextStep_
                             ? QStringLiteral("avant le pas suivant (--step %1)").arg(plan_.stepMs)
                             : QStringLiteral("en %1 ms").arg(plan_.answerTimeoutMs),
                         plan_.line.port, lineSettingsText(plan_.line)));
            return ExitNoAnswer;
        case Outcome::WrongAnswer:
            printError(
                QStringLiteral("la carte a répondu %1 au lieu de « U » à %2 : vérifiez que "
                               "la ligne est réglée comme la carte (%3)")
                    .arg(bytesText(session_.received()), frame, lineSettingsText(plan_.line)));
            return ExitWrongAnswer;
        case Outcome::PortLost:
            if (session_.failure().isEmpty())
                printError(QStringLiteral("le port %1 a été perdu à %2 : vérifiez le câble ou "
                                          "l'adaptateur USB et l'alimentation de la carte, puis "
                                          "relancez")
                               .arg(plan_.line.port, frame));
            else
                printError(QStringLiteral("le port %1 a échoué à %2 (%3) : vérifiez le câble et "
                                          "le contrôle de flux (--flow), puis relancez")
                               .arg(plan_.line.port, frame, session_.failure()));
            return ExitPortLost;
        case Outcome::Answered:
            break;
        }
        return ExitDone;
    }

    void close() {
        if (link_.isConnected())
            link_.close();
    }

private:
    static QString bytesText(const QByteArray& bytes) {
        QStringList codes;
        for (const char byte : bytes.first(std::min<qsizetype>(bytes.size(), 8)))
            codes << QStringLiteral("0x%1").arg(
                QString::number(static_cast<unsigned char>(byte), 16)
                    .toUpper()
                    .rightJustified(2, u'0'));
        return codes.join(u' ');
    }

    const Plan& plan_;
    bool cutByNextStep_ = false;
    BoardLink link_;
    EventWait wait_;
    BoardSession session_;
    Interruption interruption_;
};

// The progress of a play on standard error: one line rewritten in place on a terminal, one
// line per step with --verbose, nothing otherwise.
class ProgressReport {
public:
    ProgressReport(const StepSchedule& schedule, bool verbose)
        : schedule_(schedule), verbose_(verbose), inPlace_(!verbose && stderrIsTerminal()) {}

    void sent(qint64 frame, OutputValue value, StepSchedule::Duration elapsed) {
        if (verbose_) {
            printErrorRaw(progressText(schedule_, frame, elapsed) +
                          QStringLiteral(" : pas %1, valeur %2\n")
                              .arg(schedule_.stepOf(frame))
                              .arg(outputValueText(value)));
            return;
        }
        if (!inPlace_)
            return;
        // A terminal redrawn a hundred times a second helps nobody, and costs the timing.
        const bool last = frame + 1 == schedule_.frameCount();
        if (shown_ && !last && elapsed - lastShown_ < std::chrono::milliseconds(100))
            return;
        lastShown_ = elapsed;
        shown_ = true;
        printErrorRaw(u'\r' + progressText(schedule_, frame, elapsed) + QStringLiteral("\x1b[K"));
    }

    // Ends the line in place, before any message.
    void finish() {
        if (shown_)
            printErrorRaw(QStringLiteral("\n"));
        shown_ = false;
    }

private:
    const StepSchedule& schedule_;
    bool verbose_;
    bool inPlace_;
    bool shown_ = false;
    StepSchedule::Duration lastShown_{};
};

} // namespace

int runSend(const Plan& plan) {
    BoardRun run(plan);
    if (const auto failed = run.open())
        return *failed;
    for (qsizetype i = 0; i < plan.values.size(); ++i) {
        if (i > 0 && plan.holdMs > 0 && !run.waitUntil(Clock::now() + milliseconds(plan.holdMs)))
            break;
        if (run.interrupted())
            break;
        const OutputValue value = plan.values[i];
        const Outcome outcome = run.exchange(value);
        if (outcome != Outcome::Answered) {
            const int code =
                run.failure(outcome, value,
                            QStringLiteral("la trame %1/%2").arg(i + 1).arg(plan.values.size()));
            run.close();
            return code;
        }
        if (plan.verbose)
            printErrorRaw(
                QStringLiteral("valeur %1 envoyée, réponse « U »\n").arg(outputValueText(value)));
    }
    run.close();
    if (run.interrupted()) {
        printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
        return run.interruptedExit();
    }
    return ExitDone;
}

int runPlay(const Plan& plan) {
    const QString& path = plan.files.front();
    const auto file = SequenceFile::read(path);
    if (file.verdict != SequenceFile::Verdict::Valid) {
        printError(path + QStringLiteral(" : ") + refusalText(path, file));
        return ExitFileRefused;
    }
    const int stepCount = int(file.steps.size());
    const int first = plan.from.value_or(1);
    const int last = plan.to.value_or(stepCount);
    for (const auto& [option, step] : {std::pair{"--from", first}, std::pair{"--to", last}}) {
        if (step > stepCount) {
            printError(QStringLiteral("%1 %2 : %3 n'a que %4 pas")
                           .arg(QLatin1String(option))
                           .arg(step)
                           .arg(path)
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
    BoardRun run(plan);
    if (const auto failed = run.open())
        return *failed;
    ProgressReport progress(schedule, plan.verbose);

    Clock::time_point start = Clock::now();
    qint64 frame = 0;
    for (; schedule.endless() || frame < schedule.frameCount(); ++frame) {
        if (frame > 0 && !run.waitUntil(start + schedule.dueOf(frame)))
            break;
        if (run.interrupted())
            break;
        const OutputValue value = valueOfStep(file.steps[std::size_t(schedule.stepOf(frame) - 1)]);
        const bool lastFrame = frame + 1 == schedule.frameCount();
        const Outcome outcome = lastFrame ? run.exchange(value)
                                          : run.exchange(value, start + schedule.dueOf(frame + 1));
        if (outcome != Outcome::Answered) {
            progress.finish();
            const int code = run.failure(outcome, value,
                                         QStringLiteral("la trame du pas %1, passage %2")
                                             .arg(schedule.stepOf(frame))
                                             .arg(schedule.passOf(frame)));
            run.close();
            return code;
        }
        // Steps are counted from the moment the first frame was handed to the system, so that
        // however long that first write took, step 1 lasts its full time like the others.
        if (frame == 0)
            start = run.writtenAt();
        progress.sent(frame, value, Clock::now() - start);
    }
    // The last step lasts its time too, so that what follows in a script comes after it.
    if (!run.interrupted())
        run.waitUntil(start + schedule.dueOf(frame));
    progress.finish();

    if (plan.finalValue) {
        const Outcome outcome = run.exchange(*plan.finalValue);
        if (outcome != Outcome::Answered) {
            const int code = run.failure(outcome, *plan.finalValue, QStringLiteral("--final"));
            run.close();
            return code;
        }
    }
    run.close();
    if (run.interrupted()) {
        const qint64 done = frame;
        printError(QStringLiteral("interrompu par %1 après %2 trame(s)%3")
                       .arg(run.signalName())
                       .arg(done)
                       .arg(plan.finalValue ? QStringLiteral(" ; sorties mises à %1")
                                                  .arg(outputValueText(*plan.finalValue))
                                            : QString()));
        return run.interruptedExit();
    }
    return ExitDone;
}
