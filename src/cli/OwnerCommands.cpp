// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// send, play and state through the daemon that holds the port: each one command line of the
// daemon's session, its reply said in the words and with the exit code of the same command on
// the port itself.
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileVerdictText.h"
#include "cli/OwnerRun.h"
#include "cli/SequenceInput.h"
#include "core/LocalText.h"

#include <QFileInfo>

namespace {

using std::chrono::milliseconds;

// A command whose reply is `ok` or `ok VALUE`; its exit code, the fault said, otherwise.
std::optional<int> refusedOrLost(OwnerRun& run, const QByteArray& command,
                                 const std::optional<QByteArray>& line) {
    const QString name = fromLocalBytes(command);
    if (!line)
        return run.interrupted()
                   ? std::nullopt
                   : std::optional(run.lostExit(QStringLiteral("pendant « %1 »").arg(name)));
    const OwnerReply reply = parseOwnerReply(*line);
    switch (reply.kind) {
    case OwnerReply::Kind::Ok:
        return std::nullopt;
    case OwnerReply::Kind::Error:
        return OwnerRun::failure(reply);
    case OwnerReply::Kind::Unknown:
    case OwnerReply::Kind::Garbled:
        break;
    }
    return run.garbled(reply, name);
}

int interruptedExit(OwnerRun& run) {
    run.close();
    printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
    return run.interruptedExit();
}

} // namespace

int runSendThrough(const Plan& plan, const PortOwner& owner) {
    QList<QByteArray> commands;
    for (const OutputValue value : plan.values)
        commands << "send " + outputValueText(value).toLatin1();
    // The daemon's profile names the channels; off after on, as one value would have it.
    for (const QString& channel : plan.onChannels)
        commands << "on " + quotedWord(channel.toUtf8());
    for (const QString& channel : plan.offChannels)
        commands << "off " + quotedWord(channel.toUtf8());
    OwnerRun run(owner);
    if (const auto failed = run.open())
        return *failed;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (i > 0 && plan.holdMs > 0 &&
            !run.waitUntil(OwnerRun::Clock::now() + milliseconds(plan.holdMs))) {
            if (run.interrupted())
                break;
            return run.lostExit(QStringLiteral("entre deux valeurs"));
        }
        if (const auto failed = refusedOrLost(run, commands[i], run.ask(commands[i])))
            return *failed;
        if (run.interrupted())
            break;
    }
    if (run.interrupted())
        return interruptedExit(run);
    return ExitDone;
}

int runStateThrough(const Plan&, const PortOwner& owner) {
    OwnerRun run(owner);
    if (const auto failed = run.open())
        return *failed;
    const QByteArray command = "state";
    const auto line = run.ask(command);
    if (line) {
        const OwnerReply reply = parseOwnerReply(*line);
        if (reply.kind == OwnerReply::Kind::Unknown)
            return printOut(QStringLiteral("inconnu")) ? ExitDone : ExitOutputFailed;
        if (reply.kind == OwnerReply::Kind::Ok && !reply.value.isEmpty())
            return printOut(reply.value) ? ExitDone : ExitOutputFailed;
    }
    if (const auto failed = refusedOrLost(run, command, line))
        return *failed;
    if (run.interrupted())
        return interruptedExit(run);
    // An `ok` without a value.
    return run.garbled(parseOwnerReply(*line), fromLocalBytes(command));
}

int runPlayThrough(const Plan& plan, const PortOwner& owner) {
    const QString& path = plan.files.front();
    if (path == u"-") {
        printError(QStringLiteral("le démon « %1 », qui tient le port %2, lit lui-même le "
                                  "fichier de séquence : donnez le chemin d'un fichier plutôt "
                                  "que l'entrée standard")
                       .arg(owner.id, owner.port));
        return ExitUsage;
    }
    // Read here too, so that a refused file is said as on the port itself, under the name given.
    const SequenceInput input = readSequence(path);
    if (input.result.verdict != SequenceFile::Verdict::Valid) {
        printError(displayName(path) + QStringLiteral(" : ") + refusalText(input));
        return ExitFileRefused;
    }
    const QByteArray absolute = toLocalBytes(QFileInfo(path).absoluteFilePath());
    if (absolute.contains('\n') || absolute.contains('\r')) {
        printError(QStringLiteral("%1 : un nom de fichier sur plusieurs lignes ne passe pas par "
                                  "le démon « %2 », qui reçoit une commande par ligne")
                       .arg(displayName(path), owner.id));
        return ExitUsage;
    }
    QByteArray command = "play " + quotedWord(absolute);
    if (plan.given.contains(QStringLiteral("--step")))
        command += " --step " + QByteArray::number(plan.stepMs);
    if (plan.given.contains(QStringLiteral("--repeat")))
        command += " --repeat " + QByteArray::number(plan.repeat);

    OwnerRun run(owner);
    if (const auto failed = run.open())
        return *failed;
    const auto line = run.ask(command);
    if (!line && run.interrupted()) {
        // The play goes on in the daemon, the board's, until stopped.
        run.stopPlay();
        return interruptedExit(run);
    }
    if (const auto failed = refusedOrLost(run, command, line))
        return *failed;
    return ExitDone;
}
