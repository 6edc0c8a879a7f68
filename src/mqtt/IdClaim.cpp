// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/IdClaim.h"

#include "mqtt/Log.h"
#include "mqtt/MqttClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSysInfo>

#include <signal.h>

#include <cerrno>

namespace IdClaim {

QString ownerTopic(const QString& topicBase) {
    return topicBase + QStringLiteral("owner");
}

QString pingTopic(const QString& topicBase) {
    return topicBase + QStringLiteral("owner/ping");
}

QString clientId(const BridgeOptions& options) {
    return QStringLiteral("ondavel-") + options.brokerName();
}

QByteArray ownerMarker(const QString& clientId) {
    static const QString since =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
    const QJsonObject marker{
        {QStringLiteral("pid"), QCoreApplication::applicationPid()},
        {QStringLiteral("host"), QSysInfo::machineHostName()},
        {QStringLiteral("since"), since},
        {QStringLiteral("client"), clientId},
    };
    return QJsonDocument(marker).toJson(QJsonDocument::Compact);
}

QString ownerText(const QByteArray& marker) {
    const QJsonObject object = QJsonDocument::fromJson(marker).object();
    if (!object.contains(u"pid"))
        return QStringLiteral("un autre ondavel-mqtt");
    return QStringLiteral("un autre ondavel-mqtt (processus %1 sur %2, depuis %3)")
        .arg(object.value(u"pid").toInteger())
        .arg(object.value(u"host").toString().left(80), object.value(u"since").toString().left(40));
}

} // namespace IdClaim

namespace {

// The settings of the daemon's own connection, under a name of this check alone: the broker
// drops a client whose name another one takes, and the daemon that holds the name must not be
// pushed off by the question.
MqttConnection checkConnection(const BridgeOptions& options, const QByteArray& token) {
    MqttConnection connection;
    connection.host = options.brokerHost;
    connection.port = options.brokerPort;
    connection.clientId =
        QStringLiteral("ondavel-%1-check-%2").arg(options.brokerName(), QString::fromLatin1(token));
    connection.username = options.username;
    connection.password = options.password;
    connection.tlsCaFile = options.tlsCaFile;
    connection.tlsCertFile = options.tlsCertFile;
    connection.tlsKeyFile = options.tlsKeyFile;
    return connection;
}

// A marker left by a process of this machine that is no longer there: the daemon that stopped
// before this one started, whose marker needs no ping to be known as stale.
bool markerOfAGoneProcessHere(const QByteArray& marker) {
    const QJsonObject object = QJsonDocument::fromJson(marker).object();
    const qint64 pid = object.value(u"pid").toInteger();
    return pid > 0 && pid != QCoreApplication::applicationPid() &&
           object.value(u"host").toString() == QSysInfo::machineHostName() &&
           ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

IdClaimCheck::IdClaimCheck(const BridgeOptions& options, QObject* parent)
    : QObject(parent), base_(options.topicBase()),
      ownMarker_(IdClaim::ownerMarker(IdClaim::clientId(options))),
      token_(QByteArray::number(QRandomGenerator::system()->generate64(), 16)) {
    client_ = std::make_unique<MqttClient>(checkConnection(options, token_));
    connect(client_.get(), &MqttClient::connected, this, &IdClaimCheck::onConnected);
    connect(client_.get(), &MqttClient::messageReceived, this, &IdClaimCheck::onMessage);
    connect(client_.get(), &MqttClient::refused, this, [this](const QString& reason) {
        if (done_)
            return;
        end();
        emit refused(reason);
    });
    connect(client_.get(), &MqttClient::disconnected, this, [this, options](const QString& reason) {
        Log::warning(QStringLiteral("broker %1:%2 injoignable (%3) : nouvel essai dans %4 s")
                         .arg(options.brokerHost)
                         .arg(options.brokerPort)
                         .arg(reason)
                         .arg(client_->currentRetry().count() / 1000));
    });
    answerWait_.setSingleShot(true);
    answerWait_.setInterval(AnswerWaitMs);
    connect(&answerWait_, &QTimer::timeout, this, [this] {
        pingAgain_.stop();
        if (!statusIsFree())
            Log::warning(QStringLiteral("« status » retenu à « %1 » mais aucun démon ne répond "
                                        "sous %2 : le nom est repris")
                             .arg(QString::fromUtf8(status_.left(40)), base_));
        claim();
    });
    // A daemon that has just taken the name subscribes to the pings a moment after its
    // marker is out: a ping sent before that would go unanswered.
    pingAgain_.setInterval(PingEveryMs);
    connect(&pingAgain_, &QTimer::timeout, this,
            [this] { client_->publish(IdClaim::pingTopic(base_), token_, false); });
}

// The check's connection ends here, out of the library's callbacks, which hold its lock.
IdClaimCheck::~IdClaimCheck() {
    if (restore_)
        client_->finish(IdClaim::ownerTopic(base_), *restore_, std::chrono::milliseconds(2000));
    else
        client_->finish({}, {}, std::chrono::milliseconds(0));
}

void IdClaimCheck::start() {
    QString error;
    if (!client_->start(&error)) {
        done_ = true;
        emit refused(error);
    }
}

void IdClaimCheck::onConnected() {
    if (done_)
        return;
    // A connection again after a loss: the answers are gathered afresh.
    status_.clear();
    marker_.clear();
    rival_.clear();
    asked_ = false;
    claiming_ = false;
    answerWait_.stop();
    pingAgain_.stop();
    client_->subscribe(base_ + QStringLiteral("status"));
    client_->subscribe(IdClaim::ownerTopic(base_));
    client_->subscribe(IdClaim::pingTopic(base_));
    // The broker handles one client's packets in order: the retained messages of the
    // subscriptions above reach us before our own ping comes back.
    client_->publish(IdClaim::pingTopic(base_), token_, false);
}

void IdClaimCheck::onMessage(const QString& topic, const QByteArray& payload, bool) {
    if (done_)
        return;
    if (topic == base_ + QStringLiteral("status")) {
        status_ = payload;
    } else if (topic == IdClaim::ownerTopic(base_)) {
        marker_ = payload;
        if (claiming_) {
            onClaimMarker(payload);
        } else if (asked_) {
            // Published again after our ping came back, which came after every retained
            // message of the subscriptions: the holder is alive. Not told by the retain flag,
            // which some brokers keep on every copy of a retained message.
            emit taken(IdClaim::ownerText(marker_));
            end();
        }
    } else if (topic == IdClaim::pingTopic(base_) && payload == token_ && !asked_) {
        decide();
    }
}

bool IdClaimCheck::statusIsFree() const {
    return status_.isEmpty() || status_ == "offline";
}

// A marker of another daemon with a free status is the one of a daemon that stopped, or of one
// that has just taken the name and not yet said "online": only a ping tells them apart.
void IdClaimCheck::decide() {
    asked_ = true;
    const bool otherMarker =
        !marker_.isEmpty() && marker_ != ownMarker_ && !markerOfAGoneProcessHere(marker_);
    if (statusIsFree() && !otherMarker) {
        claim();
        return;
    }
    answerWait_.start();
    pingAgain_.start();
}

// Two daemons that start together both find the name free: each puts its marker on the broker,
// which hands the markers of one topic to every subscriber in one order. The first marker wins,
// for both of them alike.
void IdClaimCheck::claim() {
    claiming_ = true;
    client_->publish(IdClaim::ownerTopic(base_), ownMarker_, true);
}

void IdClaimCheck::onClaimMarker(const QByteArray& marker) {
    if (marker != ownMarker_) {
        if (rival_.isEmpty())
            rival_ = marker;
        return;
    }
    if (rival_.isEmpty()) {
        emit free();
    } else {
        // Ours came second and is now the one retained: the winner's is put back as we go.
        restore_ = rival_;
        emit taken(IdClaim::ownerText(rival_));
    }
    end();
}

void IdClaimCheck::end() {
    done_ = true;
    answerWait_.stop();
    pingAgain_.stop();
}
