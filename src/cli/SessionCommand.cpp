// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardRun.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/LineInput.h"
#include "cli/SessionOnPort.h"
#include "link/SequencePlay.h"
#include "session/SessionEngine.h"

#include <unistd.h>

using std::chrono::milliseconds;

// The session protocol (session/SessionEngine.h) on standard input and output, on a port of
// its own; the daemon's local door serves the same engine.
int runSession(const Plan& plan) {
    BoardRun run(plan);
    if (const auto failed = run.open(true))
        return *failed;
    LineInput input(STDIN_FILENO);
    SessionOnPort host(plan, run);
    SessionEngine session(host, plan.json);
    int code = ExitDone;
    QObject::connect(&session, &SessionEngine::replied, [&](const QByteArray& line) {
        // Once standard output is lost, nobody reads the answers any more.
        if (!printOutNow(QString::fromUtf8(line)) && code == ExitDone) {
            code = ExitOutputFailed;
            session.drop();
        }
    });
    const auto busy = [&] { return session.isBusy() && !session.hasEnded(); };
    while (!session.hasEnded()) {
        const auto line = input.next(run.events(), [&] { return run.interrupted(); });
        if (!line)
            break;
        session.take(*line);
        // Whoever sent the commands may close the input during one that takes time: it is not
        // run on, and the session ends, its final value sent at once. Nobody is left to read
        // an answer; the error output says why the command stopped.
        run.events().until(BoardRun::Clock::now() + BoardRun::NoDeadline,
                           [&] { return !busy() || run.interrupted() || input.writerGone(); });
        if (run.interrupted()) {
            session.interrupt(run.interruptedExit(), run.signalName());
        } else if (busy() && input.writerGone()) {
            const QString command = session.cut();
            if (!command.isEmpty())
                printError(QStringLiteral("« %1 » arrêté par la fin de l'entrée").arg(command));
        }
        // A stopped play ends once its frame in flight is given up.
        run.events().until(BoardRun::Clock::now() + BoardRun::NoDeadline,
                           [&] { return !session.isBusy() || session.hasEnded(); });
        if (run.interrupted())
            break;
    }
    if (run.interrupted() && !session.hasEnded())
        session.interrupt(run.interruptedExit(), run.signalName());
    if (code == ExitDone)
        code = session.exitCode();
    // A port that went away between two commands, and no command after it to say so.
    if (code == ExitDone && !run.interrupted() && !run.portOpen())
        code = BoardRun::failure(run.session().lostFault(QStringLiteral("pendant la session")));
    // The outputs are left as asked on every end where the port is still there.
    const auto finalValue = run.session().finalValue(plan.finalValue);
    if (finalValue && run.portOpen()) {
        const auto result =
            run.exchange(SequencePlay::finalFrame(*finalValue, milliseconds(plan.answerTimeoutMs),
                                                  run.interrupted() ? run.signalName() : QString()),
                         true);
        if (result && result->fault) {
            const int finalCode = BoardRun::failure(*result->fault);
            if (code == ExitDone && !run.interrupted())
                code = finalCode;
        }
    }
    if (!run.endPulses() && code == ExitDone)
        code = ExitNoAnswer;
    run.close();
    if (run.interrupted()) {
        printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
        return run.interruptedExit();
    }
    return code;
}
