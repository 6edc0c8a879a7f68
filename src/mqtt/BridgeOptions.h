// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "link/PortSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// What the daemon runs with, checked: the board's line, the broker, the names it publishes under.
struct BridgeOptions {
    enum class Action { Run, Help, Version };
    static inline const QString DefaultTopicPrefix = QStringLiteral("ondavel");
    Action action = Action::Run;

    PortSettings line;
    int answerTimeoutMs = 100;
    QString brokerHost = QStringLiteral("localhost");
    int brokerPort = 1883;
    QString id; // empty until chosen from the port
    QString topicPrefix = DefaultTopicPrefix;
    QString tlsCaFile;
    // The client's certificate and its key, for a broker that asks for one.
    QString tlsCertFile;
    QString tlsKeyFile;
    QString username;
    QString password; // from --password-file or ONDAVEL_MQTT_PASSWORD only
    QString passwordFile;
    QString sequencesDir;
    // Where sequence/play may write its record; empty: nowhere.
    QString recordsDir;
    // The size a record may reach, in KiB, after which it is closed and the play goes on: a
    // fast play left looping must not fill the disk.
    int recordLimitKiB = 10 * 1024;
    QString discoveryPrefix = QStringLiteral("homeassistant");
    bool discovery = true;
    std::optional<OutputValue> finalValue;
    // Sent at every opening of the port, so that what the board holds is known at once.
    std::optional<OutputValue> initialValue;
    // The board profile's file (profile = FILE, --profile); none: the user's own, if any.
    std::optional<QString> profilePath;
    bool verbose = false;
    // Without MQTT (--no-mqtt) the daemon serves its other doors alone.
    bool mqtt = true;
    // The group whose members may use the local door besides the daemon's own user and root.
    QString socketGroup = QStringLiteral("dialout");

    // "PREFIX/ID/"
    QString topicBase() const { return topicPrefix + u'/' + id + u'/'; }
    // The board's name on the broker beyond its topics (client id, Home Assistant's ids): "ID"
    // under the default prefix, as earlier versions named it, else "PREFIX/ID", so that one id
    // under two prefixes is two boards. An id holds no '/', so the two forms never meet.
    QString brokerName() const {
        return topicPrefix == DefaultTopicPrefix ? id : topicPrefix + u'/' + id;
    }
};

struct OptionError {
    QString message; // French, shown after "ondavel-mqtt : "
};

// Where the options come from besides the arguments: the environment and the files they name.
struct OptionSources {
    QString portVariable;     // ONDAVEL_PORT
    QString passwordVariable; // ONDAVEL_MQTT_PASSWORD
    // The whole content of a file, or the system's error number when it cannot be read.
    std::function<std::variant<QByteArray, int>(const QString&)> readFile;
};

// The arguments after the program's name. Keys of a --config file are the long options without
// their dashes ("broker = host:1883", "no-discovery"); the command line wins over the file.
std::variant<BridgeOptions, OptionError> parseBridgeOptions(const QStringList& arguments,
                                                            const OptionSources& sources);

// The name a board is known by when --id is not given: the port's name under
// /dev/serial/by-id when one leads to it, else the device's own name.
QString defaultBoardId(const QString& port, const QStringList& byIdNames,
                       const std::function<QString(const QString&)>& resolve);

// A name that can stand in a topic level: no wildcard, no separator, no control character.
bool isTopicLevel(const QString& name);

QString bridgeHelpText();
