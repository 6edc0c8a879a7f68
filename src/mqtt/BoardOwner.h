// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/BoardDriver.h"
#include "mqtt/BridgeOptions.h"

#include <QObject>
#include <QString>

// The board as the daemon owns it, whichever door a command comes through (MQTT, the local
// socket): its driver, which keeps the profile's rules, and the one play with who started it,
// so that a second play is refused naming who plays, and a stop from any door stops it.
class BoardOwner : public QObject {
    Q_OBJECT
public:
    // How a play started over MQTT is named in a refusal.
    static inline const QString MqttDoor = QStringLiteral("MQTT");

    BoardOwner(const BridgeOptions& options, const BoardProfile& profile,
               QObject* parent = nullptr);

    BoardDriver& driver() { return driver_; }
    const BoardDriver& driver() const { return driver_; }
    const BridgeOptions& options() const { return options_; }

    // Opens the port, which then gets its start value at once.
    void start() { driver_.start(); }
    // Who started the play going on ("MQTT", "ondavel-cli, pid 4242"); empty when none plays.
    QString player() const { return driver_.play().isPlaying() ? player_ : QString(); }
    // "une séquence joue déjà (lancée par MQTT)"; empty when none plays.
    QString playRefusal() const;
    // `file` is the file's name as a dashboard shows it.
    void startPlay(SequencePlay::Request request, const QString& file, const QString& who);
    // Ends the play, whoever started it, with its final value.
    void stopPlay();
    // After `signalName`: the play ended, the end value sent (the daemon's --final, else a
    // play's own, else the profile's safe value), the port closed; bounded in time.
    void finish(const QString& signalName);
    // The daemon may not run after all: the board keeps its start value, but for outputs with
    // a maximum on-time, which go off; the port is closed.
    void closeBoard() { driver_.finish(std::nullopt, {}); }

signals:
    void playStarted(const QString& file, const QString& who);

private:
    BridgeOptions options_;
    BoardDriver driver_;
    QString player_;
};
