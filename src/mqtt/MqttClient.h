// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

struct mosquitto;
struct mosquitto_message;
class QSocketNotifier;

// Where and as whom the client connects, and what the broker says for it when it goes away.
struct MqttConnection {
    QString host = QStringLiteral("localhost");
    int port = 1883;
    QString clientId;
    QString username;
    QString password;
    QString tlsCaFile;
    QString tlsCertFile;
    QString tlsKeyFile;
    QString willTopic;
    QByteArray willPayload;
};

// One MQTT client on libmosquitto, driven by Qt's event loop on the thread that owns it: the
// socket is watched by QSocketNotifiers and the library's housekeeping (keep-alive, resending
// unacknowledged QoS 1 messages) runs on a timer. Everything, the board's port included, then
// happens on one thread, so nothing is locked and the order of events is the order of handling.
// A connection that fails or breaks is tried again after a back-off that doubles from one
// second up to thirty, and starts again from one second once the broker has accepted it.
// Every connection is a clean session: the broker keeps nothing for the client while it is
// away, so a message published then is never handed over later, when nobody means it any more.
class MqttClient : public QObject {
    Q_OBJECT
public:
    using Delay = std::chrono::milliseconds;
    static constexpr Delay FirstRetry{1000};
    static constexpr Delay LongestRetry{30000};
    // The next wait after `delay`: twice as long, up to LongestRetry.
    static Delay nextRetry(Delay delay);

    explicit MqttClient(MqttConnection connection, QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting; failures are retried, never fatal. False only when the settings
    // themselves are refused by the library (a TLS file that cannot be read, say).
    bool start(QString* error = nullptr);
    bool isConnected() const { return connected_; }

    // QoS 1. A message given while the connection is down is dropped (the caller republishes
    // its retained states on connected()); false then.
    bool publish(const QString& topic, const QByteArray& payload, bool retain);
    bool subscribe(const QString& filter);
    // Publishes `payload` to `topic` (retained; nothing when `topic` is empty), then disconnects
    // cleanly and stops trying; handles events until the broker has had them or `timeout` has
    // passed.
    void finish(const QString& topic, const QByteArray& payload, Delay timeout);

    // The delay before the next attempt after a failure, for the log.
    Delay currentRetry() const { return retry_; }

signals:
    void connected();
    // `reason` is the library's text; a retry is scheduled.
    void disconnected(const QString& reason);
    // The broker refused the settings themselves (credentials, authorisation, a certificate
    // that does not verify): trying again would change nothing, so the client stops.
    void refused(const QString& reason);
    // `retained`: the broker kept it from before this subscription.
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onPublish(mosquitto*, void* self, int mid);

    void connectNow();
    void watchSocket();
    void unwatchSocket();
    void handleRead();
    void handleWrite();
    // One read or write of the library's loop; a failure loses the connection.
    void runLoopStep(int (*step)(mosquitto*, int));
    // A TLS failure before the broker accepted us: a certificate that does not verify, or the
    // broker's name that does not match it. Settings to mend, not a broker to wait for.
    bool failsTls(int rc) const;
    void updateWriteWatch();
    void lose(const QString& reason);
    void refuse(const QString& reason);
    void scheduleRetry();

    MqttConnection connection_;
    mosquitto* mosq_ = nullptr;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer housekeeping_;
    QTimer retryTimer_;
    Delay retry_ = FirstRetry;
    bool connected_ = false;
    bool finishing_ = false;
    int lastMid_ = -1;
    bool lastDelivered_ = false;
};
