// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/OwnerRun.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "core/LocalText.h"
#include "core/WholeWrite.h"
#include "link/SystemErrorText.h"

#include <QRegularExpression>

#include <unistd.h>

#include <cerrno>

namespace {

using std::chrono::seconds;

// How long a stopped play may take to send its end value and answer.
constexpr seconds PlayStopTime{10};

} // namespace

// Matches the whole line, so "ok 155" gives Ok with the value "155", while "ok 15" or "ok 1ab"
// matches nothing and stays Garbled, the kind a fresh reply starts with.
OwnerReply parseOwnerReply(const QByteArray& line) {
    static const QRegularExpression okValue(QStringLiteral("^ok ([0-9A-F]{3})$"));
    static const QRegularExpression error(QStringLiteral("^erreur ([0-9]{1,3}) (.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    OwnerReply reply;
    const QString text = fromLocalBytes(line);
    if (text == u"ok") {
        reply.kind = OwnerReply::Kind::Ok;
    } else if (const auto value = okValue.match(text); value.hasMatch()) {
        reply.kind = OwnerReply::Kind::Ok;
        reply.value = value.captured(1);
    } else if (text == u"inconnu") {
        // The code becomes this program's exit code, hence the range 1 to 255: a 0 would read as
        // success, and an exit status keeps only eight bits. "erreur 300 texte" is therefore
        // garbled.
        reply.kind = OwnerReply::Kind::Unknown;
    } else if (const auto fault = error.match(text); fault.hasMatch() &&
                                                     fault.captured(1).toInt() > 0 &&
                                                     fault.captured(1).toInt() < 256) {
        reply.kind = OwnerReply::Kind::Error;
        reply.code = fault.captured(1).toInt();
        reply.text = fault.captured(2);
    } else {
        reply.text = text;
    }
    return reply;
}

QByteArray quotedWord(const QByteArray& word) {
    QByteArray quoted;
    for (const char byte : word) {
        if (byte == ' ' || byte == '\t' || byte == '\'' || byte == '"' || byte == '\\')
            quoted += '\\';
        quoted += byte;
    }
    return quoted;
}

OwnerRun::OwnerRun(const PortOwner& owner) : owner_(owner) {}

OwnerRun::~OwnerRun() {
    close();
}

std::optional<int> OwnerRun::open() {
    // A negative result is minus the system's error code, turned back below for the message. fd_
    // then returns to -1, the one value that means no connection to send() and close().
    fd_ = connectToSocket(owner_.socketPath);
    if (fd_ < 0) {
        const int error = -fd_;
        fd_ = -1;
        if (error == EACCES || error == EPERM) {
            printError(QStringLiteral("accès refusé au démon « %1 », qui tient le port %2 (%3) : "
                                      "ajoutez votre compte au groupe dialout (sudo adduser "
                                      "$USER dialout), puis fermez la session et reconnectez-vous")
                           .arg(owner_.id, owner_.port, owner_.socketPath));
        } else {
            printError(QStringLiteral("impossible de joindre le démon « %1 », qui tient le port "
                                      "%2 (%3 : %4) : vérifiez qu'il tourne toujours")
                           .arg(owner_.id, owner_.port, owner_.socketPath, systemErrorText(error)));
        }
        return ExitPortUnopened;
    }
    input_ = std::make_unique<LineInput>(fd_);
    return std::nullopt;
}

// lost() only knows of an end the event loop has already read, so the write itself may still be
// what finds the daemon gone.
bool OwnerRun::send(const QByteArray& line) {
    return fd_ >= 0 && !lost() && writeWhole(fd_, line + '\n') == 0;
}

// A line already received is returned even if a signal has come, since the stop condition only
// cuts a wait. On none, callers ask interrupted() to tell a signal from a lost connection.
std::optional<QByteArray> OwnerRun::reply(const std::function<bool()>& cut) {
    if (!input_)
        return std::nullopt;
    const auto line = input_->next(wait_, [&] { return interrupted() || (cut && cut()); });
    if (!line)
        return std::nullopt;
    // A reply past the bound of a line is no reply of a session's.
    return line->tooLong ? QByteArray("…") : line->text;
}

std::optional<QByteArray> OwnerRun::ask(const QByteArray& command) {
    if (!send(command))
        return std::nullopt;
    return reply();
}

// The condition is tested once more after the wait, so that a signal or a lost connection noticed
// just as the time runs out still counts.
bool OwnerRun::waitUntil(Clock::time_point at) {
    const auto ended = [&] { return lost() || interrupted(); };
    return !wait_.until(at, ended) && !ended();
}

// Called once a signal has been caught, and interrupted() stays true from then on: the waits here
// go by a deadline alone, as reply() would give up at once. Each wait has its own ten seconds, the
// second counted from the end of the first.
void OwnerRun::stopPlay() {
    const int other = connectToSocket(owner_.socketPath);
    if (other >= 0) {
        LineInput answer(other);
        const auto deadline = Clock::now() + PlayStopTime;
        if (writeWhole(other, "stop\n") == 0)
            answer.next(wait_, [&] { return Clock::now() >= deadline; });
        ::close(other);
    }
    // Its own reply tells the play has ended, its end value sent.
    if (input_)
        input_->next(wait_, [&, deadline = Clock::now() + PlayStopTime] {
            return Clock::now() >= deadline;
        });
}

// Meant for after a signal: SIGTERM, 15, gives ExitInterrupted + 15, and without one the sum is
// ExitInterrupted alone.
int OwnerRun::interruptedExit() const {
    return ExitInterrupted + interruption_.signalNumber();
}

// The daemon's code is passed on as it came; parseOwnerReply() has already kept it within 1 to 255
// for an Error.
int OwnerRun::failure(const OwnerReply& reply) {
    // As on the port itself: a lost port is the user's to mend before anything runs again.
    printError(reply.code == ExitPortLost ? reply.text + QStringLiteral(", puis relancez")
                                          : reply.text);
    return reply.code;
}

// Only the first 80 characters of the reply are shown, as a garbled line may be long.
int OwnerRun::garbled(const OwnerReply& reply, const QString& command) const {
    printError(QStringLiteral("le démon « %1 » a répondu « %2 » à « %3 », ce qui n'est pas une "
                              "réponse de session : vérifiez qu'il est de la même version")
                   .arg(owner_.id, reply.text.left(80), command));
    return ExitWrongAnswer;
}

QString OwnerRun::lostText(const QString& when) const {
    return QStringLiteral("la connexion au démon « %1 », qui tient le port %2, a été perdue %3 : "
                          "vérifiez qu'il tourne toujours")
        .arg(owner_.id, owner_.port, when);
}

int OwnerRun::lostExit(const QString& when) const {
    printError(lostText(when) + QStringLiteral(", puis relancez"));
    return ExitPortLost;
}

void OwnerRun::close() {
    // The input goes first because its notifier watches fd_, which must still be open when the
    // notifier is removed. A second call does nothing, so the destructor may follow an explicit
    // close().
    input_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
