// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/ScpiBoard.h"

#include "link/BoardFaultText.h"
#include "mqtt/BoardOwner.h"

#include <utility>

ScpiBoard::ScpiBoard(BoardOwner& owner, QObject* parent)
    : QObject(parent), owner_(owner), driver_(owner.driver()) {
    // Said just before frameDone() of the same frame, when it failed outside a play.
    connect(&driver_, &BoardDriver::frameFailed, this,
            [this](const BoardFault& fault) { fault_ = fault; });
    connect(&driver_, &BoardDriver::frameDone, this, &ScpiBoard::onFrameDone);
    // A lost port drops the frames still queued without a verdict.
    connect(&driver_, &BoardDriver::portUnavailable, this, &ScpiBoard::onPortGone);
}

std::optional<Scpi::Error> ScpiBoard::writesRefused() const {
    // A write would fight the play's steps; the door does not stop a play another door began.
    if (driver_.play().isPlaying()) {
        const QString player = owner_.player();
        return Scpi::settingsConflict(
            QStringLiteral("une séquence est en cours sur la carte%1 : attendez sa fin ou "
                           "arrêtez-la")
                .arg(player.isEmpty() ? QString()
                                      : QStringLiteral(" (lancée par %1)").arg(player)));
    }
    if (!driver_.isOpen())
        return Scpi::deviceError(portLostText(owner_.options().line.port) +
                                 QStringLiteral(" ; commande refusée tant qu'il n'est pas revenu"));
    return std::nullopt;
}

std::optional<OutputValue> ScpiBoard::commanded() const {
    return driver_.commanded();
}

std::optional<OutputValue> ScpiBoard::confirmed() const {
    return driver_.confirmed();
}

OutputValue ScpiBoard::resetValue() const {
    return driver_.finalValue(std::nullopt).value_or(0);
}

std::optional<Scpi::Error> ScpiBoard::refusalOf(OutputValue value) const {
    const QString refusal = driver_.refusalOf(value, OutputGuard::Command::Exact);
    if (refusal.isEmpty())
        return std::nullopt;
    return Scpi::settingsConflict(refusal);
}

quint64 ScpiBoard::nextFrameId() const {
    return driver_.nextFrameId();
}

quint64 ScpiBoard::submit(OutputValue value) {
    const quint64 id = driver_.nextFrameId();
    outstanding_.insert(id);
    driver_.submit(value, OutputGuard::Command::Exact);
    return id;
}

void ScpiBoard::onFrameDone(quint64 id) {
    const std::optional<BoardFault> fault = std::exchange(fault_, std::nullopt);
    if (outstanding_.erase(id) == 0)
        return;
    std::optional<Scpi::Error> error;
    if (fault) {
        error = fault->kind == BoardFault::Kind::Refused ? Scpi::settingsConflict(fault->text)
                                                         : Scpi::deviceError(fault->text);
    } else if (!driver_.isOpen()) {
        // The frame in flight when the port went away: its verdict comes before the loss is
        // said.
        error = Scpi::deviceError(portLostText(owner_.options().line.port));
    }
    emit frameSettled(id, error);
}

void ScpiBoard::onPortGone(const QString& text) {
    const std::set<quint64> dropped = std::exchange(outstanding_, {});
    for (const quint64 id : dropped)
        emit frameSettled(id, Scpi::deviceError(text));
}
