// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// A built ondavel-mqtt of the test's own, without the environment's port or password; killed
// when it goes if it still runs.
class MqttDaemon {
public:
    // Without XDG_RUNTIME_DIR (so without a value kept from another run) unless `runtimeFolder`
    // gives one.
    MqttDaemon(const QString& program, const QStringList& arguments,
               const QString& runtimeFolder = {});
    ~MqttDaemon();
    MqttDaemon(const MqttDaemon&) = delete;
    MqttDaemon& operator=(const MqttDaemon&) = delete;

    // Sends `signalNumber`, then handles events until the daemon has ended; its exit code, -1
    // if it did not end in time or crashed.
    int stop(int signalNumber, int timeoutMs = 10000);
    // SIGTERM, as the service manager stops it.
    int terminate(int timeoutMs = 10000);
    // Handles events until the daemon has ended of itself; false if it did not in time or
    // crashed.
    bool waitForEnd(int timeoutMs);
    int exitCode() const { return process_.exitCode(); }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    // What it wrote so far, both outputs merged.
    QByteArray log() { return process_.readAll(); }
    qint64 processId() const { return process_.processId(); }

private:
    QProcess process_;
};
