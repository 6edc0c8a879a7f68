// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Mosquitto broker of the test's own: on 127.0.0.1 only, on a port that was free, with a
// configuration file of its own and no persistence. It can be killed and started again on the
// same port, as a broker restarted under the clients' feet.
class MqttBroker {
public:
    MqttBroker();
    ~MqttBroker();
    MqttBroker(const MqttBroker&) = delete;
    MqttBroker& operator=(const MqttBroker&) = delete;

    // From the next start on, only `user` with `password` is let in, and only on the topics the
    // ACL lines give it ("topic readwrite ondavel/#"); false if the password file cannot be made.
    bool requirePassword(const QString& user, const QString& password, const QByteArray& acl);

    // From the next start on, clients are let in over TLS only, the broker's certificate made
    // for `serverName` (a DNS name) and signed by an authority of its own, whose certificate is
    // caFile(); false if openssl cannot make them.
    bool requireTls(const QString& serverName);
    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    // An authority that signed nothing the broker has, in `folder`: its certificate's path, or
    // empty if openssl cannot make it.
    static QString otherAuthority(const QString& folder);

    // Starts it and waits until it takes connections; false (with its output in the test's
    // log) when it does not within a few seconds.
    bool start();
    // Kills it at once (SIGKILL): no goodbye to the clients.
    void kill();
    bool isRunning() const { return process_.state() == QProcess::Running; }

    int port() const { return port_; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // A port of 127.0.0.1 that nothing listened on a moment ago.
    static int freePort();

private:
    void writeConfig(const QByteArray& more);

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};
