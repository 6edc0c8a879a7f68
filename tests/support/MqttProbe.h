// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/MqttClient.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

// A client that reads everything on the broker and publishes as a user would: what the daemon
// says is waited for by topic, with a time limit.
class MqttProbe : public QObject {
    Q_OBJECT
public:
    explicit MqttProbe(int brokerPort, const QString& name = QStringLiteral("probe"));

    bool waitConnected(int timeoutMs = 5000);
    void publish(const QString& topic, const QByteArray& payload, bool retain = false);

    // The last payload seen on `topic`, retained ones included.
    QByteArray last(const QString& topic) const { return last_.value(topic); }
    bool has(const QString& topic) const { return last_.contains(topic); }
    // Every payload that came on `topic` so far, in order.
    QList<QByteArray> payloads(const QString& topic) const;
    // How many messages came on `topic` so far.
    int count(const QString& topic) const;
    // Waits until the last payload of `topic` is `payload`.
    bool waitFor(const QString& topic, const QByteArray& payload, int timeoutMs = 5000);
    // Waits for a message on `topic` after the `since`-th one.
    bool waitForNew(const QString& topic, int since, int timeoutMs = 5000);
    // The topics seen so far whose name matches.
    QStringList topicsMatching(const QRegularExpression& pattern) const;
    void forget();

    MqttClient& client() { return client_; }

private:
    MqttClient client_;
    QHash<QString, QByteArray> last_;
    QList<std::pair<QString, QByteArray>> all_;
};
