// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-mqtt: one board owned by a daemon, on an MQTT broker and behind a local door.
#include "core/BoundedRead.h"
#include "core/LocalText.h"
#include "core/Version.h"
#include "link/PortList.h"
#include "link/ProfileLoadText.h"
#include "mqtt/BridgeOptions.h"
#include "mqtt/FileSettings.h"
#include "mqtt/IdClaim.h"
#include "mqtt/LocalDoor.h"
#include "mqtt/Log.h"
#include "mqtt/MqttBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitUsage = 2; // an option, a file it names, or broker settings the library refuses
constexpr int ExitNameTaken = 8; // another daemon holds the name on the broker
constexpr int ExitHangUp = 128 + SIGHUP;

// Straight from the system, so that a refusal keeps its errno for the message; a settings or
// password file is small, and what lies past 64 KiB is not read.
std::variant<QByteArray, int> readWholeFile(const QString& path) {
    const int fd = ::open(toLocalBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    QByteArray content;
    const int error = readUpTo(fd, 64 * 1024 - 1, content);
    ::close(fd);
    if (error != 0)
        return error;
    return content;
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
    const QByteArray* bytes = std::get_if<QByteArray>(&content);
    return bytes ? QString::fromUtf8(bytes->split('\n').front()).trimmed() : QString();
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

QString signalName(int signal) {
    return signal == SIGINT   ? QStringLiteral("SIGINT")
           : signal == SIGHUP ? QStringLiteral("SIGHUP")
                              : QStringLiteral("SIGTERM");
}

// A stop asked for (SIGTERM from the service manager, Ctrl+C) is a normal end; a lost terminal
// is not, and says so as ondavel-cli does.
int exitCodeAfter(int signal) {
    return signal == SIGHUP ? ExitHangUp : ExitDone;
}

// Why the profile refuses the daemon's own start or end value; empty when it does not. Found
// out before the port opens, not when the value is due to go out.
QString startOrEndRefusal(const BridgeOptions& options, const BoardProfile& profile) {
    const std::pair<std::optional<OutputValue>, QString> values[] = {
        {options.initialValue, QStringLiteral("valeur de départ (--initial)")},
        {options.finalValue, QStringLiteral("valeur finale (--final)")}};
    for (const auto& [value, what] : values) {
        if (!value)
            continue;
        if (const QString refusal = profile.wholeValueRefusal(*value); !refusal.isEmpty())
            return QStringLiteral("%1 %2 refusée : %3").arg(what, outputValueText(*value), refusal);
    }
    return {};
}

// Waits until the broker says whether another daemon holds the name (or a signal comes); the
// exit code when this one must not start, else 0.
int claimName(QCoreApplication& app, const BridgeOptions& options, const int& caught) {
    IdClaimCheck check(options);
    int refusal = 0;
    QObject::connect(&check, &IdClaimCheck::free, &app, [&] { app.quit(); });
    QObject::connect(&check, &IdClaimCheck::taken, &app, [&](const QString& owner) {
        Log::error(QStringLiteral("le nom « %1 » est déjà pris sur le broker %2:%3 : %4 publie "
                                  "sous %5 ; arrêtez-le ou donnez un autre --id")
                       .arg(options.id, options.brokerHost)
                       .arg(options.brokerPort)
                       .arg(owner, options.topicBase()));
        refusal = ExitNameTaken;
        app.quit();
    });
    QObject::connect(&check, &IdClaimCheck::refused, &app, [&](const QString& error) {
        Log::error(QStringLiteral("réglages du broker %1:%2 refusés : %3")
                       .arg(options.brokerHost)
                       .arg(options.brokerPort)
                       .arg(error));
        refusal = ExitUsage;
        app.quit();
    });
    check.start();
    if (refusal == 0 && caught == 0)
        app.exec();
    return refusal;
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
    if (const auto missing = missingSettingFile(options)) {
        std::fprintf(stderr, "ondavel-mqtt : %s\n", missing->toUtf8().constData());
        return ExitUsage;
    }
    // Before anything is sent: running without the rules the user believes in would be worse
    // than not running.
    const ProfileLoad profile = loadProgramProfile(options.profilePath);
    if (const QString refusal =
            profileLoadRefusal(profile, options.profilePath.value_or(defaultBoardProfilePath()));
        !refusal.isEmpty()) {
        std::fprintf(stderr, "ondavel-mqtt : %s\n", refusal.toUtf8().constData());
        return ExitUsage;
    }
    if (const QString refusal = startOrEndRefusal(options, profile.profile); !refusal.isEmpty()) {
        std::fprintf(stderr, "ondavel-mqtt : %s\n", refusal.toUtf8().constData());
        return ExitUsage;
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

    // The board gets its start value as soon as its port opens, and its maximum on-times are
    // kept, however long the broker takes to answer; no command is taken before the name is.
    BoardOwner owner(options, profile.profile);
    std::unique_ptr<MqttBridge> bridge;
    if (options.mqtt)
        bridge = std::make_unique<MqttBridge>(options, owner);
    if (bridge) {
        bridge->openBoard();
        if (const int refused = claimName(app, options, caught)) {
            bridge->closeBoard();
            return refused;
        }
    } else {
        owner.start();
    }
    // The door opens once the name is this daemon's: its socket is named after it.
    LocalDoor door(owner);
    if (caught == 0) {
        if (const auto refusal = door.open(LocalDoor::defaultFolder())) {
            // Without MQTT the door is the daemon's only use.
            if (!bridge) {
                Log::error(QStringLiteral("porte locale impossible : %1").arg(*refusal));
                owner.closeBoard();
                return ExitUsage;
            }
            Log::warning(QStringLiteral("porte locale fermée : %1").arg(*refusal));
        }
    }
    const auto shutdown = [&](const QString& signal) {
        door.close();
        if (bridge)
            bridge->shutdown(signal);
        else
            owner.finish(signal);
        ::close(signalFd);
    };
    if (caught != 0) {
        Log::info(QStringLiteral("%1 reçu avant que le nom soit pris").arg(signalName(caught)));
        shutdown(signalName(caught));
        return exitCodeAfter(caught);
    }

    QString error;
    if (bridge && !bridge->start(&error)) {
        Log::error(QStringLiteral("réglages du broker refusés : %1").arg(error));
        bridge->closeBoard();
        return ExitUsage;
    }
    // Settings the broker refuses later (a password changed on it) end the daemon as at start:
    // the service manager does not restart it for that.
    QString brokerRefusal;
    if (bridge) {
        QObject::connect(bridge.get(), &MqttBridge::brokerRefused, &app,
                         [&](const QString& reason) {
                             brokerRefusal = reason;
                             app.quit();
                         });
    } else {
        Log::info(
            QStringLiteral("carte « %1 » sur %2, sans MQTT").arg(options.id, options.line.port));
    }
    app.exec();
    if (!brokerRefusal.isEmpty()) {
        Log::error(QStringLiteral("réglages du broker %1:%2 refusés : %3")
                       .arg(options.brokerHost)
                       .arg(options.brokerPort)
                       .arg(brokerRefusal));
        shutdown({});
        return ExitUsage;
    }
    Log::info(QStringLiteral("%1 reçu").arg(signalName(caught)));
    shutdown(signalName(caught));
    return exitCodeAfter(caught);
}
