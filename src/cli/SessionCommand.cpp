// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/BoardRun.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileVerdictText.h"
#include "cli/LineInput.h"
#include "cli/SequenceInput.h"
#include "core/LocalText.h"
#include "core/PlayRequest.h"
#include "core/SequenceFile.h"
#include "core/ValueArgument.h"
#include "link/LineOptions.h"
#include "link/SequencePlay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// A day: a bench that means longer sends several waits.
constexpr int LongestWaitMs = 86'400'000;

// Text in JSON's quotes, escaped as JSON wants it.
QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// One answer line per command, on standard output at once: "ok 155", "erreur 5 la carte…", or
// the same as one JSON object.
class Replies {
public:
    explicit Replies(bool json) : json_(json) {}

    bool ok() { return write(json_ ? QStringLiteral(R"({"ok": true})") : QStringLiteral("ok")); }
    bool ok(OutputValue value) {
        const QString text = outputValueText(value);
        return write(json_ ? QStringLiteral(R"({"ok": true, "value": "%1"})").arg(text)
                           : QStringLiteral("ok ") + text);
    }
    bool unknown() {
        return write(json_ ? QStringLiteral(R"({"ok": true, "value": null})")
                           : QStringLiteral("inconnu"));
    }
    // `code` is the exit code the command line gives for the same fault.
    bool error(int code, const QString& text) {
        return write(json_ ? QStringLiteral(R"({"ok": false, "code": %1, "error": %2})")
                                 .arg(code)
                                 .arg(jsonString(text))
                           : QStringLiteral("erreur %1 %2").arg(code).arg(text));
    }

private:
    bool write(const QString& line) { return printOutNow(line); }

    bool json_;
};

// The commands of one session, each answered once.
class Session {
public:
    Session(const Plan& plan, BoardRun& run, LineInput& input, Replies& replies)
        : plan_(plan), run_(run), input_(input), replies_(replies) {}

    // Runs one line; false once the session is to end (quit, a lost port, a signal, an output
    // that can no longer be written).
    bool execute(const QString& line) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            return true;
        QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString name = words.takeFirst();
        if (name == u"send")
            return send(words);
        if (name == u"wait")
            return wait(words);
        if (name == u"state")
            return state(words);
        if (name == u"play")
            return play(words);
        if (name == u"quit") {
            if (!words.isEmpty())
                return usage(QStringLiteral("« quit » ne prend rien"));
            said(replies_.ok());
            return false;
        }
        return usage(
            QStringLiteral("commande « %1 » inconnue : send, wait, state, play ou quit").arg(name));
    }

    int exitCode() const { return exitCode_; }

private:
    bool send(const QStringList& words) {
        if (words.size() != 1)
            return usage(QStringLiteral("« send » demande une valeur, et une seule"));
        const auto value = parseValueArgument(words.front());
        if (!value)
            return usage(refusedValueText(words.front()));
        const auto result =
            run_.exchange({*value, QStringLiteral("la valeur %1").arg(outputValueText(*value))});
        if (!result)
            return interrupted();
        if (result->fault)
            return fault(*result->fault);
        return said(replies_.ok(result->frame.value));
    }

    bool state(const QStringList& words) {
        if (!words.isEmpty())
            return usage(QStringLiteral("« state » ne prend rien"));
        // A frame the session sent of its own (the start value, a turn-off) is answered first:
        // the board's value is then that frame's.
        run_.events().until(BoardRun::Clock::now() + BoardRun::NoDeadline, [this] {
            return run_.session().isIdle() || run_.interrupted() || !run_.portOpen();
        });
        if (run_.interrupted())
            return interrupted();
        // A board unplugged while the session was idle holds nothing any more.
        if (!run_.portOpen())
            return fault(run_.session().lostFault(QStringLiteral("pendant la session")));
        const auto confirmed = run_.session().confirmed();
        return said(confirmed ? replies_.ok(*confirmed) : replies_.unknown());
    }

    bool wait(const QStringList& words) {
        int ms = 0;
        if (words.size() != 1)
            return usage(QStringLiteral("« wait » demande une durée en millisecondes"));
        if (const auto refused =
                wholeNumberOption(QStringLiteral("wait"), words.front(), 0, LongestWaitMs, ms))
            return usage(*refused);
        if (run_.waitUntil(BoardRun::Clock::now() + milliseconds(ms),
                           [this] { return input_.writerGone(); }))
            return said(replies_.ok());
        if (run_.interrupted())
            return interrupted();
        if (input_.writerGone())
            return inputEnded(QStringLiteral("wait"));
        return fault(run_.session().lostFault(QStringLiteral("pendant l'attente")));
    }

    bool play(const QStringList& words) {
        using SharedOptions::Repeat;
        using SharedOptions::Step;
        PlayRequest request;
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString& word = words[i];
            const bool step = word == QLatin1String(Step.name);
            if (step || word == QLatin1String(Repeat.name)) {
                if (i + 1 >= words.size())
                    return usage(QStringLiteral("%1 demande une valeur").arg(word));
                if (const auto refused = step ? request.setStep(word, words[++i])
                                              : request.setRepeat(word, words[++i]))
                    return usage(*refused);
            } else if (word.startsWith(u"--")) {
                return usage(QStringLiteral("option « %1 » inconnue pour « play » : %2 %3 ou %4 %5")
                                 .arg(word, QLatin1String(Step.name), QLatin1String(Step.valueName),
                                      QLatin1String(Repeat.name), QLatin1String(Repeat.valueName)));
            } else if (!request.filePath.isEmpty()) {
                return usage(QStringLiteral("« play » demande un seul fichier"));
            } else {
                request.filePath = word;
            }
        }
        const QString& path = request.filePath;
        if (path.isEmpty())
            return usage(QStringLiteral("« play » demande un fichier"));
        if (const auto refused = stepTooShort(plan_.line, request.stepMs))
            return usage(*refused);
        const SequenceInput input = readSequence(path);
        if (input.result.verdict != SequenceFile::Verdict::Valid)
            return said(replies_.error(ExitFileRefused, displayName(path) + QStringLiteral(" : ") +
                                                            refusalText(input)));
        const BoardProfile& profile = run_.session().profile();
        if (const auto fault = request.rulesFault(input.result.steps, profile))
            return said(replies_.error(ExitFileRefused,
                                       displayName(path) + QStringLiteral(" : ") + fault->text()));

        if (input_.writerGone())
            return inputEnded(QStringLiteral("play"));
        SequencePlay player(run_.session());
        std::optional<SequencePlay::Ending> ending;
        QObject::connect(&player, &SequencePlay::ended,
                         [&](const SequencePlay::Ending& end) { ending = end; });
        SequencePlay::Request played =
            SequencePlay::requestOf(request, input.result.steps, profile);
        // The session's final value comes at its own end, not the play's.
        played.finalValue.reset();
        player.start(std::move(played));
        bool stopAsked = false;
        const auto mustStop = [&] { return run_.interrupted() || input_.writerGone(); };
        while (!ending) {
            run_.events().until(BoardRun::Clock::now() + BoardRun::NoDeadline,
                                [&] { return ending || (mustStop() && !stopAsked); });
            if (!ending && mustStop() && !stopAsked) {
                stopAsked = true;
                player.stop(run_.interrupted() ? run_.signalName() : QString(), false);
            }
        }
        if (ending->fault)
            return fault(*ending->fault);
        if (ending->end == SequencePlay::End::Interrupted)
            return interrupted();
        if (ending->end == SequencePlay::End::Stopped)
            return inputEnded(QStringLiteral("play"));
        return said(replies_.ok());
    }

    // A fault of the board, answered; a lost port ends the session.
    bool fault(const BoardFault& fault) {
        const int code = BoardRun::exitCodeOf(fault.kind);
        if (!said(replies_.error(code, fault.text)))
            return false;
        if (code != ExitPortLost)
            return true;
        exitCode_ = code;
        return false;
    }

    bool interrupted() {
        said(replies_.error(run_.interruptedExit(),
                            QStringLiteral("interrompu par %1").arg(run_.signalName())));
        return false;
    }

    // Whoever sent the commands closed the input during one that takes time: it is not run on,
    // and the session ends, its final value sent at once. Nobody is left to read an answer; the
    // error output says why the command stopped.
    bool inputEnded(const QString& command) {
        printError(QStringLiteral("« %1 » arrêté par la fin de l'entrée").arg(command));
        return false;
    }

    bool usage(const QString& text) { return said(replies_.error(ExitUsage, text)); }

    // False once standard output is lost: nobody reads the answers any more.
    bool said(bool written) {
        if (!written)
            exitCode_ = ExitOutputFailed;
        return written;
    }

    const Plan& plan_;
    BoardRun& run_;
    LineInput& input_;
    Replies& replies_;
    int exitCode_ = ExitDone;
};

} // namespace

int runSession(const Plan& plan) {
    BoardRun run(plan);
    if (const auto failed = run.open(true))
        return *failed;
    LineInput input(STDIN_FILENO);
    Replies replies(plan.json);
    Session session(plan, run, input, replies);
    while (const auto line = input.next(run.events(), [&] { return run.interrupted(); })) {
        if (!session.execute(fromLocalBytes(*line)) || run.interrupted())
            break;
    }
    int code = session.exitCode();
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
