// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/SessionEngine.h"

#include "core/LocalText.h"
#include "core/PlayRequest.h"
#include "core/ValueArgument.h"
#include "link/LineOptions.h"
#include "session/FaultCode.h"
#include "session/SessionWords.h"
#include "session/StepLength.h"

#include <csignal>

namespace {

// A day: a bench that means longer sends several waits.
constexpr int LongestWaitMs = 86'400'000;

// The shell's convention of 128 plus the signal's number: SIGINT, 2, gives 130. A name other than
// SIGINT or SIGHUP counts as SIGTERM, 143.
int signalCode(const QString& name) {
    return ExitInterrupted + (name == u"SIGINT" ? SIGINT : name == u"SIGHUP" ? SIGHUP : SIGTERM);
}

} // namespace

// Sets up the two events that end a wait: its timer, and the loss of the port where the host says
// that ends the session. Both check that a wait is still under way, so neither can finish another
// command.
SessionEngine::SessionEngine(SessionHost& host, bool json, QObject* parent)
    : QObject(parent), host_(host), replies_(json) {
    waitTimer_.setSingleShot(true);
    waitTimer_.setTimerType(Qt::PreciseTimer);
    connect(&waitTimer_, &QTimer::timeout, this, [this] {
        if (running_ == Command::Wait)
            finish(replies_.ok());
    });
    connect(&host_, &SessionHost::portLost, this, [this] {
        if (running_ == Command::Wait && host_.lossEndsSession()) {
            waitTimer_.stop();
            finish(faultAnswer(host_.lostFault(QStringLiteral("pendant l'attente"))));
        }
    });
}

void SessionEngine::take(const LineBuffer::Line& line) {
    if (ended_)
        return;
    // Stopping a play cannot wait for the play's own end.
    if (running_ != Command::None && waiting_.empty() && !line.tooLong &&
        line.text.trimmed() == "stop") {
        // Queued before the play is stopped: if the play ends within that call, finish() already
        // finds this answer and says it after the play's own. With lines waiting, a stop keeps its
        // place in the queue instead.
        after_.push_back(replies_.ok());
        host_.stopBoardPlay();
        return;
    }
    waiting_.push_back(line);
    pump();
}

// Runs waiting lines until one starts a command that takes time, the queue is empty or the session
// ends. A command that finishes at once calls back here through finish(); pumping_ turns that
// inner call away and the outer loop takes the next line, so lines neither nest nor overtake each
// other.
void SessionEngine::pump() {
    if (pumping_)
        return;
    pumping_ = true;
    while (running_ == Command::None && !waiting_.empty() && !ended_) {
        const LineBuffer::Line line = std::move(waiting_.front());
        waiting_.pop_front();
        execute(line);
    }
    if (ended_)
        waiting_.clear();
    pumping_ = false;
    if (!isBusy())
        emit settled();
}

// Runs one line. A command that needs no time answers and leaves running_ at None, so pump() goes
// straight on; the others call begin() and answer later through finish(). Blank lines and lines
// starting with '#' get no answer.
void SessionEngine::execute(const LineBuffer::Line& line) {
    if (line.tooLong) {
        usage(QStringLiteral("ligne trop longue (plus de %1 octets)").arg(LineBuffer::LongestLine));
        return;
    }
    const QString trimmed = fromLocalBytes(line.text).trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return;
    SessionWords split = splitSessionLine(trimmed);
    if (!split.refusal.isEmpty()) {
        usage(split.refusal);
        return;
    }
    QStringList& words = split.words;
    const QString name = words.takeFirst();
    if (name == u"send")
        return send(words);
    if (name == u"on" || name == u"off")
        return switchChannel(name, words);
    if (name == u"wait")
        return wait(words);
    if (name == u"state")
        return state(words);
    if (name == u"play")
        return play(words);
    const bool bare = name == u"stop" || name == u"quit" || name == u"json" || name == u"plain";
    if (bare && !words.isEmpty())
        return usage(QStringLiteral("« %1 » ne prend rien").arg(name));
    if (name == u"stop")
        return stop();
    if (name == u"json" || name == u"plain") {
        // Set before the answer is built, so this ok is already made under the new setting.
        replies_.setJson(name == u"json");
        return answer(replies_.ok());
    }
    if (name == u"quit") {
        answer(replies_.ok());
        // Ends the loop in pump(), which then drops the lines still waiting.
        ended_ = true;
        return;
    }
    usage(QStringLiteral("commande « %1 » inconnue : send, on, off, wait, state, play, stop, "
                         "json, plain ou quit")
              .arg(name));
}

void SessionEngine::answer(const QByteArray& line) {
    emit replied(line);
}

// Must come before a callback captures turn_, since isCurrent() compares the captured number with
// the one set here.
void SessionEngine::begin(Command command) {
    running_ = command;
    ++turn_;
}

// The command is closed before its answer goes out, and the number moves on so that a second
// verdict for it is ignored. The order then is fixed: its answer, those of the stops taken
// meanwhile, and only then the next line.
void SessionEngine::finish(const QByteArray& line) {
    running_ = Command::None;
    ++turn_;
    answer(line);
    for (const QByteArray& later : std::exchange(after_, {}))
        answer(later);
    pump();
}

// Besides building the answer, this ends the session when the port is lost and the host says so.
// Callers build it before finish() runs, so the pump at its end already sees ended_ and runs
// nothing more. Other faults leave the session open.
QByteArray SessionEngine::faultAnswer(const BoardFault& fault) {
    const int code = exitCodeOf(fault.kind);
    if (code == ExitPortLost && host_.lossEndsSession()) {
        exitCode_ = code;
        ended_ = true;
    }
    return replies_.error(code, fault.text);
}

void SessionEngine::send(const QStringList& words) {
    if (words.size() != 1)
        return usage(QStringLiteral("« send » demande une valeur, et une seule"));
    const auto value = parseValueArgument(words.front());
    if (!value)
        return usage(refusedValueText(words.front()));
    sendValue(*value, OutputGuard::Command::Exact);
}

// A channel by its number or the profile's name, switched within the value the board holds, as
// `ondavel-cli send --on/--off` does; a channel switched on wins over the others of its group.
void SessionEngine::switchChannel(const QString& verb, const QStringList& words) {
    if (words.size() != 1)
        return usage(QStringLiteral("« %1 » demande une voie, et une seule").arg(verb));
    const int channel = host_.profile().channelOf(words.front());
    if (channel == 0)
        return usage(QStringLiteral("%1 %2 : voie inconnue (un numéro de 1 à 10 ou le nom d'une "
                                    "voie du profil)")
                         .arg(verb, words.front()));
    if (const QString busy = host_.sendRefusal(); !busy.isEmpty())
        return usage(busy);
    // From what the board holds once the frames before (the start value among them) are
    // answered.
    begin(Command::Send);
    host_.whenSettled([this, turn = turn_, on = verb == u"on", channel] {
        if (!isCurrent(turn, Command::Send))
            return;
        // Without a known value there is nothing to switch within, and a guess would change the
        // other channels.
        const auto base = host_.switchBase();
        if (!base)
            return finish(replies_.error(ExitUsage, host_.unknownBaseText()));
        const OutputValue bit = BoardProfile::bitOf(channel);
        // Only the channel's bit changes: from binary 0101, switching on 0010 gives 0111, and
        // switching off 0001 gives 0100. The cast brings the result back from int, to which the
        // operators may promote.
        sendFrame(on ? OutputValue(*base | bit) : OutputValue(*base & ~bit),
                  OutputGuard::Command::Manual);
    });
}

void SessionEngine::sendValue(OutputValue value, OutputGuard::Command kind) {
    if (const QString busy = host_.sendRefusal(); !busy.isEmpty())
        return usage(busy);
    // Begun only after the refusal check, so a busy board is answered at once and leaves no
    // command under way.
    begin(Command::Send);
    sendFrame(value, kind);
}

// Needs begin(Command::Send) done by the caller. It does not begin again, so a switch keeps one
// number from waiting for its base to the board's verdict.
void SessionEngine::sendFrame(OutputValue value, OutputGuard::Command kind) {
    BoardSession::Frame frame{value, QStringLiteral("la valeur %1").arg(outputValueText(value))};
    frame.command = kind;
    host_.send(frame, [this, turn = turn_](const BoardSession::Result& result) {
        if (!isCurrent(turn, Command::Send))
            return;
        finish(result.fault ? faultAnswer(*result.fault) : replies_.ok(result.frame.value));
    });
}

void SessionEngine::state(const QStringList& words) {
    if (!words.isEmpty())
        return usage(QStringLiteral("« state » ne prend rien"));
    // A frame sent before (the start value, a turn-off of the rules' own) is answered first:
    // the board's value is then that frame's.
    begin(Command::State);
    host_.whenSettled([this, turn = turn_] {
        if (!isCurrent(turn, Command::State))
            return;
        // A board unplugged while the session was idle holds nothing any more.
        if (!host_.isOpen())
            return finish(faultAnswer(host_.lostFault(QStringLiteral("pendant la session"))));
        const auto confirmed = host_.confirmed();
        finish(confirmed ? replies_.ok(*confirmed) : replies_.unknown());
    });
}

void SessionEngine::wait(const QStringList& words) {
    if (words.size() != 1)
        return usage(QStringLiteral("« wait » demande une durée en millisecondes"));
    int ms = 0;
    if (const auto refused =
            wholeNumberOption(QStringLiteral("wait"), words.front(), 0, LongestWaitMs, ms))
        return usage(*refused);
    // A port lost earlier has already sent its signal, so the handler in the constructor would not
    // cut this wait short.
    if (host_.lossEndsSession() && !host_.isOpen())
        return answer(faultAnswer(host_.lostFault(QStringLiteral("pendant l'attente"))));
    begin(Command::Wait);
    // A wait of 0 is accepted too; its answer comes from the event loop, not from within this
    // call.
    waitTimer_.start(ms);
}

// Checks everything before begin(): the words, the step length, the file, the profile's rules,
// then whether the host can play now. Each refusal is thus a plain answer, with no play to undo.
void SessionEngine::play(const QStringList& words) {
    using SharedOptions::Repeat;
    using SharedOptions::Step;
    PlayRequest request;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const bool step = word == QLatin1String(Step.name);
        if (step || word == QLatin1String(Repeat.name)) {
            if (i + 1 >= words.size())
                return usage(QStringLiteral("%1 demande une valeur").arg(word));
            // Only one branch is evaluated, so i moves by one and the value is not read again as a
            // file or an option.
            if (const auto refused =
                    step ? request.setStep(word, words[++i]) : request.setRepeat(word, words[++i]))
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
    if (request.filePath.isEmpty())
        return usage(QStringLiteral("« play » demande un fichier"));
    if (const auto refused = stepTooShort(host_.line(), request.stepMs))
        return usage(*refused);
    const SessionHost::File file = host_.readSequence(request.filePath);
    if (!file.refusal.isEmpty())
        return answer(
            replies_.error(ExitFileRefused, file.name + QStringLiteral(" : ") + file.refusal));
    if (const auto fault = request.rulesFault(file.steps, host_.profile()))
        return answer(
            replies_.error(ExitFileRefused, file.name + QStringLiteral(" : ") + fault->text()));
    if (const QString busy = host_.playRefusal(); !busy.isEmpty())
        return usage(busy);

    SequencePlay::Request played = SequencePlay::requestOf(request, file.steps, host_.profile());
    // What the board is left on is the host's: a session's own end, or the daemon's.
    played.finalValue.reset();
    begin(Command::Play);
    host_.play(std::move(played), [this, turn = turn_](const SequencePlay::Ending& ending) {
        if (isCurrent(turn, Command::Play))
            onPlayEnded(ending);
    });
}

void SessionEngine::onPlayEnded(const SequencePlay::Ending& ending) {
    // Looked at first: interrupt() stopped this play, and the signal's answer must win over
    // however the play says it ended.
    if (interruption_) {
        finish(replies_.error(interruption_->first,
                              QStringLiteral("interrompu par %1").arg(interruption_->second)));
        return;
    }
    if (ending.fault)
        return finish(faultAnswer(*ending.fault));
    switch (ending.end) {
    case SequencePlay::End::Completed:
        return finish(replies_.ok());
    case SequencePlay::End::Stopped:
        // Nobody is left to read an answer when the client's going stopped it.
        if (cut_) {
            // Closed by hand, because finish() would send an answer. cut() has already emptied the
            // waiting lines and the answers of stop.
            running_ = Command::None;
            ++turn_;
            emit settled();
            return;
        }
        return finish(replies_.error(ExitUsage, QStringLiteral("séquence arrêtée avant sa fin")));
    case SequencePlay::End::Interrupted:
        return finish(replies_.error(signalCode(ending.signalName),
                                     QStringLiteral("interrompu par %1").arg(ending.signalName)));
    case SequencePlay::End::Fault:
        break;
    }
    finish(replies_.error(ExitUsage, QStringLiteral("séquence arrêtée avant sa fin")));
}

// Reached from the queue, with no command of this session under way; a stop sent during one is
// normally caught in take().
void SessionEngine::stop() {
    host_.stopBoardPlay();
    answer(replies_.ok());
}

QString SessionEngine::cut() {
    // A send or a state is left to finish and be answered, and the lines behind it still run: the
    // session is not ended here.
    if (running_ != Command::Wait && running_ != Command::Play)
        return {};
    cut_ = true;
    ended_ = true;
    waiting_.clear();
    after_.clear();
    if (running_ == Command::Play) {
        // cut_ is set by now, so onPlayEnded() closes the play without an answer, whether the
        // ending comes at once or later.
        host_.stopOwnPlay({}, true);
        return QStringLiteral("play");
    }
    waitTimer_.stop();
    running_ = Command::None;
    // No callback is due for a wait, so it is closed and settled is raised here.
    ++turn_;
    emit settled();
    return QStringLiteral("wait");
}

// The queue is emptied before cut(), which returns early for a send or a state and would leave
// their followers in place. For the same reason ended_ is set here again: such a command finishes,
// then nothing follows.
QString SessionEngine::drop() {
    waiting_.clear();
    const QString command = cut();
    ended_ = true;
    if (!isBusy())
        emit settled();
    return command;
}

void SessionEngine::interrupt(int code, const QString& signalName) {
    // Recorded before the play is stopped, for onPlayEnded() to build its answer from.
    interruption_ = {code, signalName};
    ended_ = true;
    waiting_.clear();
    switch (running_) {
    case Command::Play:
        host_.stopOwnPlay(signalName, false);
        return;
    case Command::Send:
    case Command::State:
    case Command::Wait:
        // Needed for a wait only, and without effect for the other two. A verdict that still comes
        // for the send or state finds that finish() has moved the number on, and is ignored.
        waitTimer_.stop();
        finish(replies_.error(code, QStringLiteral("interrompu par %1").arg(signalName)));
        return;
    case Command::None:
        break;
    }
    // Nothing was under way, so there is no answer to give, only the end to report.
    emit settled();
}
