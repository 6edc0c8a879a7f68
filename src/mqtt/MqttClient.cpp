// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/MqttClient.h"

#include "link/SystemErrorText.h"
#include "mqtt/BrokerErrorText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int KeepAliveSeconds = 30;
constexpr int QosAtLeastOnce = 1;

void initialiseLibraryOnce() {
    static const int done = [] { return mosquitto_lib_init(); }();
    (void)done;
}

QString errorText(int rc) {
    return brokerErrorText(rc, errno);
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// CONNACK codes of MQTT 3.1.1 and 5 that say the settings are wrong rather than the broker busy.
bool refusalIsFinal(int reason) {
    switch (reason) {
    case 1:   // protocol version
    case 2:   // client id
    case 4:   // user name or password
    case 5:   // not authorised
    case 132: // MQTT 5: unsupported protocol version
    case 133: // client identifier not valid
    case 134: // bad user name or password
    case 135: // not authorised
    case 138: // banned
        return true;
    default:
        return false;
    }
}

const char* orNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

} // namespace

MqttClient::Delay MqttClient::nextRetry(Delay delay) {
    return std::min(delay * 2, LongestRetry);
}

MqttClient::MqttClient(MqttConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    initialiseLibraryOnce();
    const QByteArray id = utf8(connection_.clientId);
    mosq_ = mosquitto_new(orNull(id), true, this);
    mosquitto_connect_callback_set(mosq_, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(mosq_, &MqttClient::onMessage);
    mosquitto_publish_callback_set(mosq_, &MqttClient::onPublish);
    // A state or a command is a few bytes that should leave at once, not wait for the
    // acknowledgement of the packet before (Nagle's algorithm against delayed ACKs: 40 ms).
    mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);

    // The library's housekeeping wants a call at least once per keep-alive period; once a
    // second also resends unacknowledged messages in good time.
    housekeeping_.setInterval(1000);
    connect(&housekeeping_, &QTimer::timeout, this, [this] {
        if (!readNotifier_)
            return;
        const int rc = mosquitto_loop_misc(mosq_);
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN)
            lose(errorText(rc));
        else
            updateWriteWatch();
    });
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &MqttClient::connectNow);
}

MqttClient::~MqttClient() {
    unwatchSocket();
    if (mosq_)
        mosquitto_destroy(mosq_);
}

bool MqttClient::start(QString* error) {
    if (!mosq_) {
        if (error)
            *error = systemErrorText(errno);
        return false;
    }
    int rc = MOSQ_ERR_SUCCESS;
    if (!connection_.willTopic.isEmpty()) {
        const QByteArray topic = utf8(connection_.willTopic);
        rc = mosquitto_will_set(mosq_, topic.constData(), int(connection_.willPayload.size()),
                                connection_.willPayload.constData(), QosAtLeastOnce, true);
    }
    if (rc == MOSQ_ERR_SUCCESS && !connection_.username.isEmpty()) {
        const QByteArray user = utf8(connection_.username);
        const QByteArray password = utf8(connection_.password);
        rc = mosquitto_username_pw_set(mosq_, user.constData(), orNull(password));
    }
    if (rc == MOSQ_ERR_SUCCESS && !connection_.tlsCaFile.isEmpty()) {
        const QByteArray ca = utf8(connection_.tlsCaFile);
        const QByteArray cert = utf8(connection_.tlsCertFile);
        const QByteArray key = utf8(connection_.tlsKeyFile);
        rc = mosquitto_tls_set(mosq_, ca.constData(), nullptr, orNull(cert), orNull(key), nullptr);
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        if (error)
            *error = errorText(rc);
        return false;
    }
    housekeeping_.start();
    connectNow();
    return true;
}

bool MqttClient::failsTls(int rc) const {
    return (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE) && !connected_;
}

void MqttClient::connectNow() {
    if (finishing_)
        return;
    unwatchSocket();
    const QByteArray host = utf8(connection_.host);
    const int rc =
        mosquitto_connect_async(mosq_, host.constData(), connection_.port, KeepAliveSeconds);
    // The handshake may already fail here, as in a later step of the loop.
    if (failsTls(rc)) {
        refuse(errorText(rc));
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        lose(errorText(rc));
        return;
    }
    watchSocket();
}

void MqttClient::watchSocket() {
    const int fd = mosquitto_socket(mosq_);
    if (fd < 0)
        return;
    readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &MqttClient::handleRead);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &MqttClient::handleWrite);
    updateWriteWatch();
}

// A notifier may be the sender of the slot that drops it: it goes at the next turn of the loop.
void MqttClient::unwatchSocket() {
    for (auto* notifier : {&readNotifier_, &writeNotifier_}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier).release()->deleteLater();
        }
    }
}

void MqttClient::handleRead() {
    runLoopStep(&mosquitto_loop_read);
    // A broker that keeps Nagle's algorithm (Mosquitto does unless set_tcp_nodelay is on) holds
    // its next message to us until our acknowledgement of the last one, which Linux delays by
    // up to 40 ms; acknowledging at once lets a command follow a state without that wait. The
    // kernel forgets the setting after a while, so it is given again after every read.
    if (readNotifier_) {
        const int on = 1;
        ::setsockopt(int(readNotifier_->socket()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
}

void MqttClient::handleWrite() {
    runLoopStep(&mosquitto_loop_write);
}

void MqttClient::runLoopStep(int (*step)(mosquitto*, int)) {
    const int rc = step(mosq_, 1);
    if (failsTls(rc)) {
        refuse(errorText(rc));
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        lose(errorText(rc));
        return;
    }
    updateWriteWatch();
}

void MqttClient::updateWriteWatch() {
    if (writeNotifier_)
        writeNotifier_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttClient::lose(const QString& reason) {
    unwatchSocket();
    if (finishing_ || retryTimer_.isActive())
        return;
    connected_ = false;
    emit disconnected(reason);
    scheduleRetry();
}

void MqttClient::refuse(const QString& reason) {
    unwatchSocket();
    retryTimer_.stop();
    finishing_ = true;
    connected_ = false;
    housekeeping_.stop();
    emit refused(reason);
}

void MqttClient::scheduleRetry() {
    retryTimer_.start(retry_);
    retry_ = nextRetry(retry_);
}

bool MqttClient::publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!connected_)
        return false;
    const QByteArray name = utf8(topic);
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, name.constData(), int(payload.size()),
                                     payload.constData(), QosAtLeastOnce, retain);
    lastMid_ = mid;
    lastDelivered_ = false;
    updateWriteWatch();
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::subscribe(const QString& filter) {
    const QByteArray name = utf8(filter);
    const int rc = mosquitto_subscribe(mosq_, nullptr, name.constData(), QosAtLeastOnce);
    updateWriteWatch();
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::finish(const QString& topic, const QByteArray& payload, Delay timeout) {
    retryTimer_.stop();
    if (connected_ && !topic.isEmpty() && publish(topic, payload, true)) {
        const QDeadlineTimer deadline(timeout);
        while (!lastDelivered_ && connected_ && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    finishing_ = true;
    if (connected_)
        mosquitto_disconnect(mosq_);
    // The DISCONNECT packet goes out with this write, or is given up with the socket.
    mosquitto_loop_write(mosq_, 1);
    unwatchSocket();
    housekeeping_.stop();
    connected_ = false;
}

void MqttClient::onConnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    if (rc != 0) {
        // A broker that is not available may be soon; one that refuses who we are will not
        // change its mind.
        if (refusalIsFinal(rc))
            client->refuse(connectionRefusedText(rc));
        else
            client->lose(connectionRefusedText(rc));
        return;
    }
    client->connected_ = true;
    client->retry_ = FirstRetry;
    emit client->connected();
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    if (client->finishing_)
        return;
    client->lose(rc == 0 ? QStringLiteral("déconnecté") : errorText(rc));
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<MqttClient*>(self);
    emit client->messageReceived(
        QString::fromUtf8(message->topic),
        QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
        message->retain);
}

void MqttClient::onPublish(mosquitto*, void* self, int mid) {
    auto* client = static_cast<MqttClient*>(self);
    if (mid == client->lastMid_)
        client->lastDelivered_ = true;
}
