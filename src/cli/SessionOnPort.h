// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/BoardRun.h"
#include "session/SessionHost.h"

#include <memory>

// The session of `ondavel-cli session` on a port of its own: the board of its BoardRun, the
// files read as ondavel-cli reads them.
class SessionOnPort : public SessionHost {
    Q_OBJECT
public:
    SessionOnPort(const Plan& plan, BoardRun& run);

    const BoardProfile& profile() const override { return run_.session().profile(); }
    const PortSettings& line() const override { return plan_.line; }
    bool isOpen() const override { return run_.portOpen(); }
    BoardFault lostFault(const QString& when) const override {
        return run_.session().lostFault(when);
    }
    // The port belongs to this session alone, so losing it leaves nothing to go on with.
    bool lossEndsSession() const override { return true; }

    std::optional<OutputValue> switchBase() override;
    QString unknownBaseText() const override;
    QString sendRefusal() const override { return {}; }
    void send(const BoardSession::Frame& frame, Sent done) override;
    void whenSettled(std::function<void()> then) override;
    std::optional<OutputValue> confirmed() const override { return run_.session().confirmed(); }

    File readSequence(const QString& path) override;
    QString playRefusal() const override { return {}; }
    void play(SequencePlay::Request request, Ended done) override;
    void stopOwnPlay(const QString& signalName, bool withFinal) override;
    // On a port of its own, the board's play can only be this session's: no signal name, final
    // value asked for.
    void stopBoardPlay() override { stopOwnPlay({}, true); }

private:
    void onFrameEnded(const BoardSession::Result& result);

    // Both are references: the plan and the run must outlive this object.
    const Plan& plan_;
    BoardRun& run_;
    // Taken from nextId() just before the frame is sent; results with another id leave sent_
    // alone.
    quint64 awaited_ = 0;
    // Emptied before it is called, so the callback may itself send the next frame.
    Sent sent_;
    // Holds one callback, run when the session falls idle or the port is lost.
    std::function<void()> settled_;
    // Kept after its play ends, until the next play replaces it.
    std::unique_ptr<SequencePlay> player_;
};
