// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MqttProbe.h"

#include <QTest>

namespace {

// Records the messages a broker delivers to a test client and lets the test wait for them. One
// handler fills both the latest payload per topic and the full list in order of arrival, which the
// queries read. The waits run the event loop, and messages come in during them.
MqttConnection probeConnection(int port, const QString& name) {
    MqttConnection connection;
    connection.host = QStringLiteral("127.0.0.1");
    connection.port = port;
    connection.clientId = name;
    return connection;
}

} // namespace

MqttProbe::MqttProbe(int brokerPort, const QString& name)
    : client_(probeConnection(brokerPort, name)) {
    connect(&client_, &MqttClient::connected, this,
            [this] { client_.subscribe(QStringLiteral("#")); });
    connect(&client_, &MqttClient::messageReceived, this,
            [this](const QString& topic, const QByteArray& payload) {
                last_.insert(topic, payload);
                all_.append({topic, payload});
            });
    // Started last, with both handlers already connected, so no early signal is missed.
    client_.start();
}

bool MqttProbe::waitConnected(int timeoutMs) {
    if (!QTest::qWaitFor([this] { return client_.isConnected(); }, timeoutMs))
        return false;
    QTest::qWait(100); // the subscription taken, the retained messages in
    return true;
}

void MqttProbe::publish(const QString& topic, const QByteArray& payload, bool retain) {
    client_.publish(topic, payload, retain);
}

QList<QByteArray> MqttProbe::payloads(const QString& topic) const {
    QList<QByteArray> found;
    for (const auto& [name, payload] : all_)
        if (name == topic)
            found << payload;
    return found;
}

int MqttProbe::count(const QString& topic) const {
    return int(std::count_if(all_.begin(), all_.end(),
                             [&](const auto& message) { return message.first == topic; }));
}

bool MqttProbe::waitFor(const QString& topic, const QByteArray& payload, int timeoutMs) {
    // value() gives an empty array for an unknown topic; without contains(), waiting for an empty
    // payload would succeed at once.
    return QTest::qWaitFor([&] { return last_.contains(topic) && last_.value(topic) == payload; },
                           timeoutMs);
}

bool MqttProbe::waitForNew(const QString& topic, int since, int timeoutMs) {
    // Take `since` from count() before the action: with 2, the third message ends the wait.
    return QTest::qWaitFor([&] { return count(topic) > since; }, timeoutMs);
}

QStringList MqttProbe::topicsMatching(const QRegularExpression& pattern) const {
    QStringList topics;
    for (auto it = last_.begin(); it != last_.end(); ++it) {
        if (pattern.match(it.key()).hasMatch())
            topics << it.key();
    }
    return topics;
}

// Counts restart at 0, so a `since` taken earlier no longer fits.
void MqttProbe::forget() {
    last_.clear();
    all_.clear();
}
