// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-mqtt: one board on an MQTT broker, as a daemon.
#include "core/Version.h"
#include "link/PortList.h"
#include "link/ProfileLoadText.h"
#include "mqtt/BridgeOptions.h"
#include "mqtt/Log.h"
#include "mqtt/MqttBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitUsage = 2;
constexpr int ExitBroker = 4;
constexpr int ExitHangUp = 128 + SIGHUP;

std::optional<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(64 * 1024);
}

// ONDAVEL_MQTT_PASSWORD, else the credential "password" that systemd hands to the service
// (LoadCredential=password:FILE), so that the secret lives in a file only root reads.
QString passwordFromEnvironment() {
    if (qEnvironmentVariableIsSet("ONDAVEL_MQTT_PASSWORD"))
        return qEnvironmentVariable("ONDAVEL_MQTT_PASSWORD");
    const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (credentials.isEmpty())
        return {};
    const auto content = readWholeFile(credentials + QStringLiteral("/password"));
    return content ? QString::fromUtf8(content->split('\n').front()).trimmed() : QString();
}

// SIGTERM, SIGINT and SIGHUP (the terminal of a daemon started by hand closed) arrive through a
// descriptor that the event loop watches, so that the daemon ends between two events, never inside
// one.
int blockedSignalsDescriptor() {
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGTERM);
    sigaddset(&wanted, SIGINT);
    sigaddset(&wanted, SIGHUP);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);
    return ::signalfd(-1, &wanted, SFD_NONBLOCK | SFD_CLOEXEC);
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so that every thread inherits the mask.
    const int signalFd = blockedSignalsDescriptor();
    QCoreApplication app(argc, argv);
    const OptionSources sources{qEnvironmentVariable("ONDAVEL_PORT"), passwordFromEnvironment(),
                                readWholeFile};
    auto parsed = parseBridgeOptions(app.arguments().mid(1), sources);
    if (const auto* error = std::get_if<OptionError>(&parsed)) {
        std::fprintf(stderr, "ondavel-mqtt : %s\n", error->message.toUtf8().constData());
        return ExitUsage;
    }
    BridgeOptions& options = std::get<BridgeOptions>(parsed);
    if (options.action == BridgeOptions::Action::Help) {
        std::fputs(bridgeHelpText().toUtf8().constData(), stdout);
        return ExitDone;
    }
    if (options.action == BridgeOptions::Action::Version) {
        std::puts("ondavel-mqtt " ONDAVEL_VERSION);
        return ExitDone;
    }
    if (options.id.isEmpty()) {
        options.id =
            defaultBoardId(options.line.port,
                           QDir(QStringLiteral("/dev/serial/by-id"))
                               .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                           [](const QString& path) { return QFileInfo(path).canonicalFilePath(); });
    }
    Log::setVerbose(options.verbose);
    // Before anything is sent: running without the rules the user believes in would be worse
    // than not running.
    const ProfileLoad profile = loadProgramProfile(options.profilePath);
    if (const QString refusal =
            profileLoadRefusal(profile, options.profilePath.value_or(defaultBoardProfilePath()));
        !refusal.isEmpty()) {
        std::fprintf(stderr, "ondavel-mqtt : %s\n", refusal.toUtf8().constData());
        return ExitUsage;
    }

    MqttBridge bridge(options, profile.profile);
    QString error;
    if (!bridge.start(&error)) {
        Log::error(QStringLiteral("réglages du broker refusés : %1").arg(error));
        return ExitBroker;
    }

    QSocketNotifier signalNotifier(signalFd, QSocketNotifier::Read);
    int caught = 0;
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info{};
        if (::read(signalFd, &info, sizeof info) == ssize_t(sizeof info))
            caught = int(info.ssi_signo);
        signalNotifier.setEnabled(false);
        app.quit();
    });
    app.exec();
    const QString signalName = caught == SIGINT   ? QStringLiteral("SIGINT")
                               : caught == SIGHUP ? QStringLiteral("SIGHUP")
                                                  : QStringLiteral("SIGTERM");
    Log::info(QStringLiteral("%1 reçu").arg(signalName));
    bridge.shutdown(signalName);
    ::close(signalFd);
    // A stop asked for (SIGTERM from the service manager, Ctrl+C) is a normal end; a lost
    // terminal is not, and says so as ondavel-cli does.
    return caught == SIGHUP ? ExitHangUp : ExitDone;
}
