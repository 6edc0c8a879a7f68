// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/BoardOwner.h"
#include "mqtt/PeerAccess.h"
#include "session/SessionHost.h"

// A client's session through the daemon's local door: the board the daemon owns, shared with
// its other doors; the files read by the daemon, but only those the client's own user may
// read.
class SessionOnOwner : public SessionHost {
    Q_OBJECT
public:
    SessionOnOwner(BoardOwner& owner, const PeerCredentials& peer, QObject* parent = nullptr);

    const BoardProfile& profile() const override { return owner_.driver().profile(); }
    const PortSettings& line() const override { return owner_.options().line; }
    bool isOpen() const override { return owner_.driver().isOpen(); }
    BoardFault lostFault(const QString& when) const override {
        return owner_.driver().lostFault(when);
    }
    // The daemon opens the port again when it is back.
    bool lossEndsSession() const override { return false; }

    std::optional<OutputValue> switchBase() override { return owner_.driver().commanded(); }
    QString unknownBaseText() const override;
    QString sendRefusal() const override;
    void send(const BoardSession::Frame& frame, Sent done) override;
    void whenSettled(std::function<void()> then) override { then(); }
    std::optional<OutputValue> confirmed() const override { return owner_.driver().confirmed(); }

    File readSequence(const QString& path) override;
    QString playRefusal() const override { return owner_.playRefusal(); }
    void play(SequencePlay::Request request, Ended done) override;
    void stopOwnPlay(const QString& signalName, bool withFinal) override;
    void stopBoardPlay() override { owner_.stopPlay(); }

    // How refusals name this client: "ondavel-cli, pid 4242".
    const QString& name() const { return name_; }

private:
    BoardOwner& owner_;
    PeerCredentials peer_;
    QString name_;
    quint64 awaited_ = 0;
    Sent sent_;
    Ended ended_;
    QString lastFile_;
};
