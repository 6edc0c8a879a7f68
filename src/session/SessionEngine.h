// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "session/ExitCode.h"
#include "session/LineBuffer.h"
#include "session/SessionHost.h"
#include "session/SessionReplies.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <optional>

// The session protocol, one engine per session: ondavel-cli's `session` on its own port, and
// each client of the daemon's local door. One command per line, exactly one answer line per
// command, in the order they came; a command that takes time (send, state, wait, play) is
// answered once done, and the lines after it wait their turn. `stop` alone does not wait when
// nothing else does: it ends the board's play at once (its answer still follows the answer of the
// command under way).
class SessionEngine : public QObject {
    Q_OBJECT
public:
    explicit SessionEngine(SessionHost& host, bool json = false, QObject* parent = nullptr);

    // One line of the client's, run now or after those before it.
    void take(const LineBuffer::Line& line);
    // A command is under way, or lines wait behind it.
    bool isBusy() const { return running_ != Command::None || !waiting_.empty(); }
    qsizetype waiting() const { return qsizetype(waiting_.size()); }
    // `quit`, a lost port that ends the session, the client gone or a signal: no line is run
    // any more.
    bool hasEnded() const { return ended_; }
    // ExitDone, or the lost port's code when that ended the session.
    int exitCode() const { return exitCode_; }

    // The client's input closed during a command: a wait ends, a play of the session's own
    // stops with its final value, neither answered, and the session ends. The name of the
    // command so cut short ("wait", "play"); empty when none was (any other runs to its end).
    QString cut();
    // The client is gone: the lines not yet run are dropped, and the command under way is cut
    // short as by cut(); the name of the command cut short, if any.
    QString drop();
    // A signal ends the session: the command under way is answered "erreur CODE interrompu par
    // SIGNAL" (its play stopped without a final value), then nothing more runs.
    void interrupt(int code, const QString& signalName);

signals:
    // One answer line, without its line end.
    void replied(const QByteArray& line);
    // Nothing is under way any more, nor waits.
    void settled();

private:
    enum class Command { None, Send, State, Wait, Play };

    void pump();
    void execute(const LineBuffer::Line& line);
    void answer(const QByteArray& line);
    // The command under way is done, with its answer.
    void finish(const QByteArray& line);
    void begin(Command command);
    bool isCurrent(quint64 turn, Command command) const {
        return turn == turn_ && running_ == command;
    }

    void send(const QStringList& words);
    void sendValue(OutputValue value, OutputGuard::Command kind);
    // The frame of the send under way.
    void sendFrame(OutputValue value, OutputGuard::Command kind);
    void switchChannel(const QString& verb, const QStringList& words);
    void state(const QStringList& words);
    void wait(const QStringList& words);
    void play(const QStringList& words);
    void onPlayEnded(const SequencePlay::Ending& ending);
    void stop();
    QByteArray faultAnswer(const BoardFault& fault);
    void usage(const QString& text) { answer(replies_.error(ExitUsage, text)); }

    SessionHost& host_;
    SessionReplies replies_;
    std::deque<LineBuffer::Line> waiting_;
    Command running_ = Command::None;
    // The command under way's number: a verdict that comes for one given up is not its
    // successor's.
    quint64 turn_ = 0;
    // Answers of `stop` taken while a command went on, said after that command's.
    std::vector<QByteArray> after_;
    QTimer waitTimer_;
    bool pumping_ = false;
    bool ended_ = false;
    bool cut_ = false;
    int exitCode_ = ExitDone;
    std::optional<std::pair<int, QString>> interruption_;
};
