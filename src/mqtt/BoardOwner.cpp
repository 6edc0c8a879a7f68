// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/BoardOwner.h"

BoardOwner::BoardOwner(const BridgeOptions& options, const BoardProfile& profile, QObject* parent)
    : QObject(parent), options_(options),
      driver_(options.line, options.answerTimeoutMs, options.initialValue, profile) {}

QString BoardOwner::playRefusal() const {
    const QString who = player();
    return who.isEmpty() ? QString()
                         : QStringLiteral("une séquence joue déjà (lancée par %1)").arg(who);
}

void BoardOwner::startPlay(SequencePlay::Request request, const QString& file, const QString& who) {
    player_ = who;
    emit playStarted(file, who);
    driver_.play().start(std::move(request));
}

void BoardOwner::stopPlay() {
    if (driver_.play().isStepping())
        driver_.play().stop();
}

void BoardOwner::finish(const QString& signalName) {
    // A play still stepping ends with its own final value, which already falls back to the
    // safe value, unless the daemon has one of its own.
    driver_.finish(driver_.play().isStepping() ? options_.finalValue
                                               : driver_.finalValue(options_.finalValue),
                   signalName);
}
