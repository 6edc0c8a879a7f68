// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardRun.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileVerdictText.h"
#include "cli/OutputFile.h"
#include "cli/PlayPreview.h"
#include "cli/ProgressLine.h"
#include "cli/ScheduleText.h"
#include "cli/SequenceInput.h"
#include "core/CountText.h"
#include "core/DurableFile.h"
#include "core/SequenceFile.h"
#include "core/ValueArgument.h"
#include "core/WholeWrite.h"
#include "link/RunRecorder.h"
#include "link/SequencePlay.h"
#include "link/SystemErrorText.h"

#include <optional>

using Clock = BoardRun::Clock;
using std::chrono::milliseconds;

namespace {

QString framesText(qint64 count) {
    return countText(count, QStringLiteral("trame"), QStringLiteral("trames"));
}

void sayUnwritable(const QString& path, int error) {
    printError(QStringLiteral("impossible d'écrire %1 (%2) : vérifiez le dossier et ses droits")
                   .arg(path, systemErrorText(error)));
}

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
        const QString name = QStringLiteral("la trame %1/%2 (valeur %3)")
                                 .arg(i + 1)
                                 .arg(plan.values.size())
                                 .arg(outputValueText(value));
        const auto result = run.exchange({value, name});
        if (!result)
            break;
        if (result->fault) {
            const int code = run.failure(*result->fault);
            run.close();
            return code;
        }
        if (plan.verbose)
            printErrorRaw(QStringLiteral("%1 : valeur %2 envoyée, réponse « U » en %3\n")
                              .arg(millisecondsText(run.sinceStart()), outputValueText(value),
                                   millisecondsText(result->answerDelay)));
    }
    const bool lost = !run.portOpen();
    run.close();
    if (run.interrupted()) {
        printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
        return run.interruptedExit();
    }
    if (lost)
        return run.failure(run.session().lostFault(QStringLiteral("entre deux trames")));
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
    const QString& recordPath = plan.recordOut;
    if (!recordPath.isEmpty() && recordPath != u"-" && path != u"-" &&
        sameFileOnDisk(recordPath, path)) {
        printError(QStringLiteral("--record « %1 » est le fichier de la séquence : le relevé le "
                                  "remplacerait ; choisissez un autre nom")
                       .arg(recordPath));
        return ExitUsage;
    }
    BoardRun run(plan);
    if (const auto failed = run.open())
        return *failed;
    // Opened once the port is: a run that cannot start leaves no empty record behind.
    int recordFd = -1;
    if (!recordPath.isEmpty()) {
        recordFd = openGrowingOutput(recordPath);
        if (recordFd < 0) {
            run.close();
            sayUnwritable(recordPath, -recordFd);
            return ExitOutputFailed;
        }
    }
    ProgressLine progress(schedule, plan.verbose);
    SequencePlay play(run.session());
    std::optional<RunRecorder> recorder;
    if (recordFd >= 0)
        recorder.emplace(play,
                         [recordFd](QByteArrayView bytes) { return writeWhole(recordFd, bytes); });
    else if (plan.stats)
        recorder.emplace(play);

    int code = ExitDone;
    std::optional<SequencePlay::Ending> ending;
    std::optional<qint64> lastAnswered;
    QObject::connect(
        &play, &SequencePlay::stepAnswered,
        [&](qint64 frame, OutputValue value, Clock::time_point, Clock::duration answerDelay) {
            lastAnswered = frame;
            if (code == ExitDone && !progress.sent(frame, value, run.sinceStart(),
                                                   Clock::now() - play.startedAt(), answerDelay)) {
                code = ExitOutputFailed;
                play.stop();
            }
        });
    QObject::connect(&play, &SequencePlay::ended,
                     [&](const SequencePlay::Ending& end) { ending = end; });

    SequencePlay::Request request;
    for (const auto& step : steps)
        request.steps.push_back(valueOfStep(step));
    request.schedule = schedule;
    request.finalValue = plan.finalValue;
    play.start(std::move(request));

    // The play runs from the event loop; this loop only redraws the progress line between
    // steps and turns a signal into a stop, once.
    bool stopAsked = false;
    while (!ending) {
        const auto tick = progress.nextTick();
        const bool ticking = tick && lastAnswered && play.isStepping() && code == ExitDone;
        const Clock::time_point until =
            ticking ? play.startedAt() + *tick : Clock::now() + BoardRun::NoDeadline;
        run.events().until(until, [&] { return ending || (run.interrupted() && !stopAsked); });
        if (ending)
            break;
        if (run.interrupted() && !stopAsked) {
            stopAsked = true;
            play.stop(run.signalName());
            continue;
        }
        if (ticking && play.isStepping() &&
            !progress.tick(*lastAnswered, Clock::now() - play.startedAt())) {
            code = ExitOutputFailed;
            play.stop();
        }
    }
    if (!progress.finish() && code == ExitDone)
        code = ExitOutputFailed;
    if (recorder) {
        int recordError = recorder->writeError();
        if (recordFd >= 0) {
            const int closeError = closeGrowingOutput(recordFd);
            recordError = recordError != 0 ? recordError : closeError;
        }
        if (recordError != 0) {
            sayUnwritable(recordPath, recordError);
            if (code == ExitDone)
                code = ExitOutputFailed;
        }
        // The record may hold standard output: the figures go beside the messages then.
        const QString figures = recorder->figures().text();
        if (recordPath == u"-")
            printErrorRaw(figures + u'\n');
        else if (!printOut(figures) && code == ExitDone)
            code = ExitOutputFailed;
    }
    if (ending->fault)
        code = run.failure(*ending->fault);
    // The outputs are left as asked on every end where the port is still there.
    if (ending->finalFault) {
        const int finalCode = run.failure(*ending->finalFault);
        if (code == ExitDone && ending->end != SequencePlay::End::Interrupted)
            code = finalCode;
    }
    run.close();
    if (code == ExitDone && ending->end == SequencePlay::End::Interrupted) {
        printError(QStringLiteral("interrompu par %1 après %2%3")
                       .arg(ending->signalName, framesText(ending->framesSent),
                            ending->finalSet ? QStringLiteral(" ; sorties mises à %1")
                                                   .arg(outputValueText(*plan.finalValue))
                                             : QString()));
        return run.interruptedExit();
    }
    return code;
}
