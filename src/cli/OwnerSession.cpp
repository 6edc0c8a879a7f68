// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// `session` through the daemon that holds the port: each command line goes to the daemon's own
// session and its reply comes back as it is, one at a time, so that a script sees what it sees on
// the port itself. The ends the daemon cannot see from here are said here as the direct session
// says them: a signal, the input closed during a command that takes time, the daemon gone.
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/LineInput.h"
#include "cli/OwnerRun.h"
#include "core/LocalText.h"
#include "session/SessionReplies.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {

// The exit code an error reply carries, in either form; 0 for any other reply.
int codeOf(const QByteArray& reply) {
    if (reply.startsWith('{')) {
        const QJsonObject object = QJsonDocument::fromJson(reply).object();
        return object.value(QStringLiteral("ok")).toBool(true) ? 0 : object.value(u"code").toInt();
    }
    const OwnerReply parsed = parseOwnerReply(reply);
    return parsed.kind == OwnerReply::Kind::Error ? parsed.code : 0;
}

} // namespace

int runSessionThrough(const Plan& plan, const PortOwner& owner) {
    OwnerRun run(owner);
    if (const auto failed = run.open())
        return *failed;
    bool json = false;
    if (plan.json) {
        const QByteArray command = "json";
        const auto line = run.ask(command);
        if (!line && run.interrupted()) {
            printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
            return run.interruptedExit();
        }
        if (!line)
            return run.lostExit(QStringLiteral("pendant « json »"));
        if (const int code = codeOf(*line); code != 0)
            return OwnerRun::failure(parseOwnerReply(*line));
        json = true;
    }
    LineInput input(STDIN_FILENO);
    int code = ExitDone;
    bool replyOwed = false;
    // The daemon may close its end once it has answered quit.
    bool quit = false;
    while (const auto line =
               input.next(run.events(), [&] { return run.interrupted() || run.lost(); })) {
        // Too long for a line of a session: the daemon refuses one as long, in its own words.
        const QByteArray text =
            line->tooLong ? QByteArray(LineBuffer::LongestLine + 1, 'x') : line->text;
        const QByteArray trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QByteArray verb = trimmed.simplified().split(' ').front();
        // On the port itself, these stop once whoever sent the commands has gone.
        const bool takesTime = verb == "wait" || verb == "play";
        const auto reply = run.send(text)
                               ? run.reply([&] { return takesTime && input.writerGone(); })
                               : std::nullopt;
        if (!reply) {
            replyOwed = true;
            if (!run.interrupted() && !run.lost()) {
                // The daemon ends the commands of a connection that closes, its play with its end
                // value.
                run.close();
                printError(QStringLiteral("« %1 » arrêté par la fin de l'entrée")
                               .arg(fromLocalBytes(verb)));
                return ExitDone;
            }
            break;
        }
        if (!printOutNow(fromLocalBytes(*reply))) {
            code = ExitOutputFailed;
            break;
        }
        if (verb == "json" || verb == "plain")
            json = reply->startsWith('{');
        const int replyCode = codeOf(*reply);
        if (replyCode == ExitPortLost) {
            code = ExitPortLost;
            break;
        }
        if (verb == "quit" && replyCode == 0) {
            quit = true;
            break;
        }
    }
    if (run.interrupted()) {
        if (replyOwed)
            printOutNow(QString::fromUtf8(SessionReplies(json).error(
                run.interruptedExit(), QStringLiteral("interrompu par %1").arg(run.signalName()))));
        run.close();
        printError(QStringLiteral("interrompu par %1").arg(run.signalName()));
        return run.interruptedExit();
    }
    if (code == ExitDone && !quit && run.lost()) {
        const QString when = replyOwed ? QStringLiteral("pendant la commande")
                                       : QStringLiteral("pendant la session");
        // As a port lost during a command: its reply says it, and the session ends with it.
        if (replyOwed)
            printOutNow(
                QString::fromUtf8(SessionReplies(json).error(ExitPortLost, run.lostText(when))));
        else
            run.lostExit(when);
        code = ExitPortLost;
    }
    run.close();
    return code;
}
