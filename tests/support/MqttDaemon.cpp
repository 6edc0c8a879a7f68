// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MqttDaemon.h"

#include <QTest>

#include <csignal>

// Runs the given program as a child process from construction on, in a copy of the test's
// environment with a few variables taken out, and ends it by signal. Waiting for its end keeps the
// test's event loop running, so clients in the same process go on working meanwhile.
MqttDaemon::MqttDaemon(const QString& program, const QStringList& arguments,
                       const QString& runtimeFolder) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ONDAVEL_PORT"));
    environment.remove(QStringLiteral("ONDAVEL_MQTT_PASSWORD"));
    environment.remove(QStringLiteral("JOURNAL_STREAM"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtimeFolder.isEmpty())
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
    process_.waitForStarted(5000);
}

MqttDaemon::~MqttDaemon() {
    if (process_.state() != QProcess::NotRunning) {
        // SIGKILL cannot be ignored, so a daemon that hangs does not outlive the test.
        process_.kill();
        process_.waitForFinished(5000);
    }
}

int MqttDaemon::stop(int signalNumber, int timeoutMs) {
    ::kill(pid_t(process_.processId()), signalNumber);
    return waitForEnd(timeoutMs) ? process_.exitCode() : -1;
}

bool MqttDaemon::waitForEnd(int timeoutMs) {
    // The exit status is read only once the process has ended.
    return QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; },
                           timeoutMs) &&
           process_.exitStatus() == QProcess::NormalExit;
}

int MqttDaemon::terminate(int timeoutMs) {
    return stop(SIGTERM, timeoutMs);
}
