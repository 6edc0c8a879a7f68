// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/EventWait.h"
#include "cli/Interruption.h"
#include "cli/LineInput.h"
#include "cli/PortOwners.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A reply of the daemon's session, as the direct command would have ended: `ok`, `ok VALUE`,
// `inconnu`, `erreur CODE texte`, or a line that is none of them.
struct OwnerReply {
    enum class Kind { Ok, Unknown, Error, Garbled };
    Kind kind = Kind::Garbled;
    QString value; // ok VALUE
    int code = 0;  // erreur CODE
    QString text;  // erreur CODE texte; the whole line when garbled
};

OwnerReply parseOwnerReply(const QByteArray& line);

// What every command that goes through a daemon runs inside: one connection to its socket, a
// command line out and its reply line back while the program's events go on, SIGINT, SIGTERM and
// SIGHUP caught.
class OwnerRun {
public:
    using Clock = EventWait::Clock;

    explicit OwnerRun(const PortOwner& owner);
    ~OwnerRun();

    // Connects; an exit code, with the reason said, when it cannot.
    std::optional<int> open();

    // Sends a line (its line end added); false when the daemon is gone.
    bool send(const QByteArray& line);
    // The next reply; none when a signal came first, `cut` held first, or the daemon closed the
    // connection (lost()).
    std::optional<QByteArray> reply(const std::function<bool()>& cut = {});
    // Sends a command and waits for its reply, as the two above.
    std::optional<QByteArray> ask(const QByteArray& command);
    // Waits until `at`; false when interrupted or the daemon went away first.
    bool waitUntil(Clock::time_point at);

    // Stops the board's play from a connection of its own: the session of the play's own
    // connection reads no line until the play has ended. Then waits a while for the play's reply,
    // so that the board has its end value when the program ends.
    void stopPlay();

    bool lost() const { return input_ && input_->writerGone(); }
    bool interrupted() const { return interruption_.requested(); }
    int interruptedExit() const;
    QString signalName() const { return interruption_.signalName(); }
    EventWait& events() { return wait_; }
    const PortOwner& owner() const { return owner_; }

    // Says the daemon's fault as the direct command says it, and gives its exit code.
    static int failure(const OwnerReply& reply);
    // Says a reply that is no reply of a session to `command`, and gives its exit code.
    int garbled(const OwnerReply& reply, const QString& command) const;
    // The connection lost `when` ("pendant « send 155 »"), in the words of a lost port.
    QString lostText(const QString& when) const;
    // Says it, and gives the exit code of a lost port.
    int lostExit(const QString& when) const;

    void close();

private:
    PortOwner owner_;
    int fd_ = -1;
    std::unique_ptr<LineInput> input_;
    EventWait wait_;
    Interruption interruption_;
};

// A word of a command line, escaped so that the session's reader takes it whole: a file name with
// spaces, a channel's name.
QByteArray quotedWord(const QByteArray& word);
