// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/BridgeOptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class MqttClient;

// One daemon per board name on a broker. The daemon that holds a name keeps a retained marker
// of itself ("PREFIX/ID/owner": its process, host and start) and answers every message on
// "PREFIX/ID/owner/ping" by publishing the marker again. A daemon that starts asks before it
// publishes anything or takes a command (its port is open already, with its start value, and
// a port is one program's at a time): through a client of its own (a clean session under a
// name no other process has, without a last will, so that leaving says nothing on the name's
// topics), it reads the retained status and marker, then pings. A status that is absent or
// "offline" without another daemon's marker means the name is free (a daemon that goes, or
// dies, leaves "offline" through its last will); anything else is only a claim while its owner
// answers the ping within a few seconds, so that a status left behind by a broker that lost the
// last will does not lock the name for good. A free name is then claimed by putting the marker on
// the broker: of two daemons that start together, the one whose marker the broker took first keeps
// the name.
namespace IdClaim {

// The client id of the daemon that holds the options' name, one per prefix and id.
QString clientId(const BridgeOptions& options);
QString ownerTopic(const QString& topicBase);
QString pingTopic(const QString& topicBase);
// The marker of this process, retained on ownerTopic by the daemon that holds the name.
QByteArray ownerMarker(const QString& clientId);
// "un autre ondavel-mqtt (processus 1234 sur atelier, depuis 2026-12-15 08:00:00 UTC)", from a
// marker.
QString ownerText(const QByteArray& marker);

} // namespace IdClaim

// The question asked at start: is the name held by a daemon that is alive? Broker failures are
// retried as the daemon does; the answer is one of the three signals.
class IdClaimCheck : public QObject {
    Q_OBJECT
public:
    // How long a daemon that holds the name has to answer the ping, asked again this often.
    static constexpr int AnswerWaitMs = 3000;
    static constexpr int PingEveryMs = 250;

    explicit IdClaimCheck(const BridgeOptions& options, QObject* parent = nullptr);
    ~IdClaimCheck() override;

    void start();

signals:
    void free();
    // `owner` in words, from its marker.
    void taken(const QString& owner);
    // The broker settings are refused, by the MQTT library itself or by the broker.
    void refused(const QString& error);

private:
    void onConnected();
    void onMessage(const QString& topic, const QByteArray& payload, bool retained);
    bool statusIsFree() const;
    void decide();
    void claim();
    void onClaimMarker(const QByteArray& marker);
    void end();

    QString base_;
    QByteArray ownMarker_;
    std::unique_ptr<MqttClient> client_;
    QByteArray token_;
    QByteArray status_;
    QByteArray marker_;
    // The first other marker seen while claiming, and the one to leave retained when we yield.
    QByteArray rival_;
    std::optional<QByteArray> restore_;
    bool asked_ = false;
    bool claiming_ = false;
    bool done_ = false;
    QTimer answerWait_;
    QTimer pingAgain_;
};
