// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/SequenceFile.h"
#include "link/BoardSession.h"
#include "link/PortSettings.h"
#include "link/SequencePlay.h"

#include <QObject>

#include <functional>
#include <optional>

// What a session's commands run against: the board with its rules, and the sequence files.
// ondavel-cli's session holds a port of its own; the daemon's door shares the board it owns
// with its other doors. Every command's verdict comes back through a callback, so that a
// session waiting for the board never holds up another.
class SessionHost : public QObject {
    Q_OBJECT
public:
    using Sent = std::function<void(const BoardSession::Result&)>;
    using Ended = std::function<void(const SequencePlay::Ending&)>;

    struct File {
        std::vector<StepTable::Step> steps;
        // The file as messages name it.
        QString name;
        // Why it cannot be played, without its name; empty when it can.
        QString refusal;
    };

    using QObject::QObject;

    virtual const BoardProfile& profile() const = 0;
    virtual const PortSettings& line() const = 0;
    virtual bool isOpen() const = 0;
    // A lost port, said `when` it was found ("pendant l'attente").
    virtual BoardFault lostFault(const QString& when) const = 0;
    // A lost port ends the session (a port of its own); the daemon opens it again instead.
    virtual bool lossEndsSession() const = 0;

    // The value `on` and `off` change, as far as it is known; none when nothing is.
    virtual std::optional<OutputValue> switchBase() = 0;
    // Why `on` and `off` cannot work from an unknown value, and what to do.
    virtual QString unknownBaseText() const = 0;
    // Why no value may be sent now (another's play goes on); empty when one may.
    virtual QString sendRefusal() const = 0;
    virtual void send(const BoardSession::Frame& frame, Sent done) = 0;
    // Once the frames sent so far have their verdicts (at once when there are none).
    virtual void whenSettled(std::function<void()> then) = 0;
    virtual std::optional<OutputValue> confirmed() const = 0;

    virtual File readSequence(const QString& path) = 0;
    // Why a play may not start now, naming who plays; empty when it may.
    virtual QString playRefusal() const = 0;
    virtual void play(SequencePlay::Request request, Ended done) = 0;
    // Ends the play this session started, if it goes on.
    virtual void stopOwnPlay(const QString& signalName, bool withFinal) = 0;
    // Ends the board's play, whoever started it.
    virtual void stopBoardPlay() = 0;

signals:
    // The port went away (a wait then ends on it when the loss ends the session).
    void portLost();
};
