// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "link/BoardFault.h"
#include "mqtt/ScpiCommand.h"

#include <QObject>
#include <QString>

#include <optional>
#include <set>

class BoardDriver;
class BoardOwner;

// The board as the SCPI door sees it: the values a request builds on, whether a write may go
// out, and one verdict for each frame the door sent, as the SCPI error it leaves (none when the
// board answered). The one place the door meets the daemon's board, so that the door's clients
// never reach the board session themselves.
class ScpiBoard : public QObject {
    Q_OBJECT
public:
    explicit ScpiBoard(BoardOwner& owner, QObject* parent = nullptr);

    // Why no write may go out now (a play runs, whichever door started it; the port is gone);
    // none when one may.
    std::optional<Scpi::Error> writesRefused() const;
    // The value the last frame left on the board, which a channel's switching builds on.
    std::optional<OutputValue> commanded() const;
    // The value the board last answered to, which the route queries read.
    std::optional<OutputValue> confirmed() const;
    // What *RST sends: the profile's safe value, else every channel open.
    OutputValue resetValue() const;
    // The profile's refusal of `value` as a whole value; none when the rules let it go out.
    std::optional<Scpi::Error> refusalOf(OutputValue value) const;
    // Sends `value` as a whole value; frameSettled() says its verdict under the number returned,
    // which nextFrameId() gives beforehand (the verdict may come before submit() returns).
    quint64 nextFrameId() const;
    quint64 submit(OutputValue value);

signals:
    // Frame `id` of this door has its verdict: `error` is the fault as SCPI says it, none when
    // the board answered.
    void frameSettled(quint64 id, const std::optional<Scpi::Error>& error);

private:
    void onFrameDone(quint64 id);
    void onPortGone(const QString& text);

    BoardOwner& owner_;
    BoardDriver& driver_;
    // The frames of this door still without a verdict (the daemon's other doors send theirs).
    std::set<quint64> outstanding_;
    // The fault of the frame whose verdict comes next, said just before it.
    std::optional<BoardFault> fault_;
};
