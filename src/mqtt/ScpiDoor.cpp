// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/ScpiDoor.h"

#include "core/Version.h"
#include "mqtt/BridgeOptions.h"
#include "mqtt/Log.h"
#include "mqtt/ScpiBoard.h"
#include "mqtt/ScpiServer.h"

// Makes the board side and the TCP server only when a port other than 0 is asked for, so that
// open() takes a null server_ as nothing to listen on, which counts as success.
ScpiDoor::ScpiDoor(BoardOwner& owner, const BridgeOptions& options)
    : address_(options.scpiAddress), port_(options.scpiPort) {
    if (port_ == 0)
        return;
    board_ = std::make_unique<ScpiBoard>(owner);
    // The server keeps a reference to the board: board_ is made first and, declared before
    // server_, is destroyed after it.
    server_ = std::make_unique<ScpiServer>(
        *board_, Scpi::identification(options.id, QStringLiteral(ONDAVEL_VERSION)));
}

ScpiDoor::~ScpiDoor() = default;

bool ScpiDoor::open(QString* error) {
    if (!server_)
        return true;
    // For the messages only: an address with colons gets brackets, "::1" and 5025 giving
    // "[::1]:5025".
    const QString where = QStringLiteral("%1:%2")
                              .arg(address_.contains(u':') ? u'[' + address_ + u']' : address_)
                              .arg(port_);
    QString reason;
    if (!server_->listen(QHostAddress(address_), quint16(port_), &reason)) {
        *error = QStringLiteral("--scpi %1 : écoute impossible (%2)").arg(where, reason);
        return false;
    }
    Log::info(QStringLiteral("porte SCPI ouverte sur %1").arg(where));
    return true;
}
