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
#include "cli/RunProfile.h"
#include "cli/ScheduleText.h"
#include "cli/SequenceInput.h"
#include "cli/WireLog.h"
#include "core/CountText.h"
#include "core/DurableFile.h"
#include "core/LastBoardValue.h"
#include "core/SequenceFile.h"
#include "core/ValueArgument.h"
#include "core/WholeWrite.h"
#include "link/DevicePath.h"
#include "link/RunRecorder.h"
#include "link/SequencePlay.h"
#include "link/SystemErrorText.h"

#include <optional>
#include <tuple>
#include <variant>

using Clock = BoardRun::Clock;
using std::chrono::milliseconds;

namespace {

QString framesText(qint64 count) {
    return countText(count, QStringLiteral("trame"), QStringLiteral("trames"));
}

} // namespace

namespace {

// The board's last confirmed value, and the one --on and --off make of it.
struct Switch {
    OutputValue from;
    OutputValue to;
};

// The values of --on and --off; an exit code, said, when a channel is unknown or the board's
// value is.
std::variant<Switch, int> switchedValue(const Plan& plan, const BoardProfile& profile) {
    OutputValue on = 0;
    OutputValue off = 0;
    for (const auto& [option, channels, bits] : {std::tuple{"--on", &plan.onChannels, &on},
                                                 std::tuple{"--off", &plan.offChannels, &off}}) {
        for (const QString& text : *channels) {
            const int channel = profile.channelOf(text);
            if (channel == 0) {
                printError(QStringLiteral("%1 %2 : voie inconnue (un numéro de 1 à 10 ou le nom "
                                          "d'une voie du profil)")
                               .arg(QLatin1String(option), text));
                return ExitUsage;
            }
            *bits |= BoardProfile::bitOf(channel);
        }
    }
    const QString device = devicePath(plan.line.port);
    // Under cron or a bare service, nothing is kept at all: the cause is the environment, not
    // the board.
    if (lastBoardValuePath(device).isEmpty()) {
        printError(QStringLiteral("--on et --off partent de la valeur que la carte a confirmée "
                                  "en dernier, gardée dans le dossier de XDG_RUNTIME_DIR, et "
                                  "cette variable n'est pas définie ici (sous cron par "
                                  "exemple) : définissez-la, ou envoyez une valeur entière, par "
                                  "exemple « ondavel-cli send 000 »"));
        return ExitUsage;
    }
    const auto known = loadLastBoardValue(device);
    if (!known) {
        printError(QStringLiteral("--on et --off partent de la valeur que la carte a confirmée "
                                  "en dernier, et celle de %1 n'est pas connue (jamais commandée "
                                  "d'ici depuis le démarrage) : envoyez d'abord une valeur "
                                  "entière, par exemple « ondavel-cli send 000 »")
                       .arg(plan.line.port));
        return ExitUsage;
    }
    return Switch{*known, OutputValue((*known | on) & ~off)};
}

// After a fault of its own where the port remains, the board gets the profile's safe value:
// what it holds after a frame gone wrong is not what anyone asked for.
void sendSafeValue(BoardRun& run, const Plan& plan) {
    const auto safe = run.session().profile().safeValue;
    if (!safe || !run.portOpen())
        return;
    const auto result = run.exchange(
        SequencePlay::finalFrame(*safe, milliseconds(plan.answerTimeoutMs), QString()), true);
    if (result && result->fault)
        run.failure(*result->fault);
}

} // namespace

int runSend(const Plan& plan) {
    BoardRun run(plan);
    if (const auto failed = run.open())
        return *failed;
    // Said from the session: what went out on the wire, not what was asked.
    std::optional<WireLog> wireLog;
    if (plan.verbose)
        wireLog.emplace(run.session(), Clock::now() - run.sinceStart(), WireLog::Frames::Every);
    QList<OutputValue> values = plan.values;
    if (values.isEmpty()) {
        const auto switched = switchedValue(plan, run.session().profile());
        if (const int* code = std::get_if<int>(&switched)) {
            run.close();
            return *code;
        }
        const Switch change = std::get<Switch>(switched);
        values = {change.to};
        run.session().boardHolds(change.from);
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0 && plan.holdMs > 0 && !run.waitUntil(Clock::now() + milliseconds(plan.holdMs)))
            break;
        if (run.interrupted() || !run.portOpen())
            break;
        const OutputValue value = values[i];
        const QString name = QStringLiteral("la trame %1/%2 (valeur %3)")
                                 .arg(i + 1)
                                 .arg(values.size())
                                 .arg(outputValueText(value));
        BoardSession::Frame frame{value, name};
        // A channel switched on wins over the others of its group; a whole value is taken as
        // written, or refused.
        if (plan.values.isEmpty())
            frame.command = OutputGuard::Command::Manual;
        const auto result = run.exchange(frame);
        if (!result)
            break;
        if (result->fault) {
            const int code = run.failure(*result->fault);
            if (result->outcome != BoardSession::Outcome::Refused)
                sendSafeValue(run, plan);
            run.close();
            return code;
        }
    }
    const bool pulsed = run.endPulses();
    const bool lost = !run.portOpen();
    run.close();
    if (run.interrupted()) {
        printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
        return run.interruptedExit();
    }
    if (lost)
        return run.failure(run.session().lostFault(QStringLiteral("entre deux trames")));
    return pulsed ? ExitDone : ExitNoAnswer;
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
    const int first = plan.firstStep();
    const int last = plan.lastStep(stepCount);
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

    // Checked before anything is sent: a sequence the rules stop halfway leaves the outputs in
    // a state nobody chose.
    const RunProfile profile = runProfile(plan);
    if (!profile.refusal.isEmpty()) {
        printError(profile.refusal);
        return ExitUsage;
    }
    if (const auto fault = plan.rulesFault(steps, profile.profile)) {
        printError(displayName(path) + QStringLiteral(" : ") + fault->text());
        return ExitFileRefused;
    }
    const SequencePlay::Request request = SequencePlay::requestOf(plan, steps, profile.profile);
    const std::optional<OutputValue> finalValue = request.finalValue;
    if (plan.dryRun)
        return printPlayPreview(request.schedule, steps, finalValue) ? ExitDone : ExitOutputFailed;
    const QString& recordPath = plan.record;
    if (writesOverTheSequence({"--record", recordPath, "le relevé"}, path))
        return ExitUsage;
    BoardRun run(plan);
    // Played under the rules it was checked against, not a second reading of the file.
    if (const auto failed = run.open(profile.profile))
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
    ProgressLine progress(request.schedule, plan.verbose);
    // The frames a dead time held a step's value behind, and its waits, beside the steps' lines.
    std::optional<WireLog> wireLog;
    if (plan.verbose)
        wireLog.emplace(run.session(), Clock::now() - run.sinceStart(), WireLog::Frames::Held);
    SequencePlay play(run.session());
    std::optional<RunRecorder> recorder;
    if (recordFd >= 0)
        recorder.emplace(
            play, [recordFd](QByteArrayView bytes) { return writeWhole(recordFd, bytes); },
            profile.profile.names);
    else if (plan.stats)
        recorder.emplace(play, RunRecorder::Sink{}, profile.profile.names);

    int code = ExitDone;
    std::optional<SequencePlay::Ending> ending;
    std::optional<qint64> lastAnswered;
    // A step answered while the loop below waits: its next redraw is to be reckoned again.
    bool redrawMoved = false;
    QObject::connect(
        &play, &SequencePlay::stepAnswered,
        [&](qint64 frame, OutputValue value, Clock::time_point, Clock::duration answerDelay) {
            lastAnswered = frame;
            redrawMoved = true;
            if (code == ExitDone && !progress.sent(frame, value, run.sinceStart(),
                                                   Clock::now() - play.startedAt(), answerDelay)) {
                code = ExitOutputFailed;
                play.stop();
            }
        });
    QObject::connect(&play, &SequencePlay::ended,
                     [&](const SequencePlay::Ending& end) { ending = end; });

    play.start(request);

    // The play runs from the event loop; this loop only redraws the progress line between
    // steps and turns a signal into a stop, once.
    bool stopAsked = false;
    while (!ending) {
        const auto tick = progress.nextTick();
        const bool ticking = tick && lastAnswered && play.isStepping() && code == ExitDone;
        const Clock::time_point until =
            ticking ? play.startedAt() + *tick : Clock::now() + BoardRun::NoDeadline;
        redrawMoved = false;
        run.events().until(
            until, [&] { return ending || (run.interrupted() && !stopAsked) || redrawMoved; });
        if (ending)
            break;
        if (redrawMoved)
            continue;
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
    // A final value (or a last step without one) that leaves an output with a maximum on.
    if (!run.endPulses() && code == ExitDone)
        code = ExitNoAnswer;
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
        printError(
            QStringLiteral("interrompu par %1 après %2%3")
                .arg(ending->signalName, framesText(ending->framesSent),
                     ending->finalSet
                         ? QStringLiteral(" ; sorties mises à %1").arg(outputValueText(*finalValue))
                         : QString()));
        return run.interruptedExit();
    }
    return code;
}
