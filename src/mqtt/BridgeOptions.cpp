// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/BridgeOptions.h"

#include "core/ValueArgument.h"
#include "link/LineOptions.h"
#include "link/SystemErrorText.h"
#include "mqtt/CommandPayload.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <climits>

namespace {

// Turns the command line, an optional configuration file and two environment values into one
// BridgeOptions, or into the first error met. Both sources are first reduced to the same list of
// key, value and origin, with unknown keys and missing or unwanted values refused on the way. The
// file's entries go before those of the command line, and one Applier then writes them in that
// order, so the last one stands. The environment's port and password fill in only afterwards,
// where no setting gave them, and the checks that involve several fields come last. The topic name
// rules and the default board name are separate helpers that keep no state.
enum class Takes { Value, Nothing };

// The daemon's own options; those of the line are ondavel-cli's (link/LineOptions.h).
const QMap<QString, Takes>& ownOptions() {
    // Built once, at the first call. An option added here also needs its branch in
    // Applier::apply(): a key known here but without a branch there is accepted and has no effect.
    static const QMap<QString, Takes> options = {
        {QStringLiteral("config"), Takes::Value},
        {QStringLiteral("broker"), Takes::Value},
        {QStringLiteral("id"), Takes::Value},
        {QStringLiteral("topic-prefix"), Takes::Value},
        {QStringLiteral("tls-ca"), Takes::Value},
        {QStringLiteral("tls-cert"), Takes::Value},
        {QStringLiteral("tls-key"), Takes::Value},
        {QStringLiteral("username"), Takes::Value},
        {QStringLiteral("password-file"), Takes::Value},
        {QStringLiteral("sequences"), Takes::Value},
        {QStringLiteral("records"), Takes::Value},
        {QStringLiteral("record-limit"), Takes::Value},
        {QStringLiteral("discovery-prefix"), Takes::Value},
        {QStringLiteral("no-discovery"), Takes::Nothing},
        {QStringLiteral("final"), Takes::Value},
        {QStringLiteral("initial"), Takes::Value},
        {QStringLiteral("profile"), Takes::Value},
        {QStringLiteral("verbose"), Takes::Nothing},
        {QStringLiteral("no-mqtt"), Takes::Nothing},
        {QStringLiteral("socket-group"), Takes::Value},
    };
    return options;
}

bool isOption(const QString& key) {
    // Keys carry no dashes, so the shared name is compared from its third character on.
    return ownOptions().contains(key) || key == QLatin1String(SharedOptions::Port.name + 2) ||
           isLineOption(key);
}

// Every option of the line takes a value.
Takes takes(const QString& key) {
    // A key missing from the map counts as taking a value, unknown ones included; both parsers
    // therefore call unknownKey() first.
    return ownOptions().value(key, Takes::Value);
}

struct Setting {
    QString key;
    QString value;
    QString origin; // "--key" or "FILE:LINE"
};

// Like the other checks here, returns the text of the refusal, or nothing when the value was
// accepted.
std::optional<QString> wholeNumber(const Setting& s, int low, int high, int& out) {
    return wholeNumberOption(s.origin, s.value, low, high, out);
}

// Topic prefixes: levels joined by '/', none empty, no wildcard.
bool isTopicPath(const QString& path) {
    // split() keeps empty pieces, so a leading, trailing or doubled slash gives an empty level,
    // which isTopicLevel() refuses: "a//b" becomes "a", "" and "b".
    const QStringList levels = path.split(u'/');
    return std::all_of(levels.begin(), levels.end(), isTopicLevel);
}

// Splits HOST[:PORT] and refuses an IPv6 address without brackets, where the last colon could
// belong to either part. For "[::1]:1883" the bracket closes at index 4: the host is "::1", the
// rest ":1883", and the port "1883" once its colon is dropped.
std::optional<QString> brokerAddress(const Setting& s, BridgeOptions& options) {
    QString host = s.value;
    QString port;
    if (host.startsWith(u'[')) { // [::1]:1883
        const auto close = host.indexOf(u']');
        if (close < 0)
            return QStringLiteral("%1 « %2 » : HÔTE[:PORT] est attendu").arg(s.origin, s.value);
        port = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!port.isEmpty() && !port.startsWith(u':'))
            return QStringLiteral("%1 « %2 » : HÔTE[:PORT] est attendu").arg(s.origin, s.value);
        port = port.mid(1);
    } else if (const auto colon = host.lastIndexOf(u':'); colon >= 0) {
        port = host.mid(colon + 1);
        host.truncate(colon);
    }
    // A colon left in the host is right only inside brackets, and brackets are only for such a
    // host. "::1" is cut at its last colon, leaves ":" as the host and is refused; so is "[name]",
    // which has no colon.
    if (host.isEmpty() || host.contains(u':') != s.value.startsWith(u'['))
        return QStringLiteral("%1 « %2 » : HÔTE[:PORT] est attendu").arg(s.origin, s.value);
    options.brokerHost = host;
    // "name:" has a colon but no number after it: refused rather than read as a host without a
    // port.
    if (port.isEmpty() && s.value.contains(u':') && !s.value.startsWith(u'['))
        return QStringLiteral("%1 « %2 » : HÔTE[:PORT] est attendu").arg(s.origin, s.value);
    // Without a port, brokerPort keeps the value it has. With one, only the port's digits are
    // passed on as the value to check, under the same origin.
    if (!port.isEmpty())
        return wholeNumber({s.key, port, s.origin}, 1, 65535, options.brokerPort);
    return std::nullopt;
}

// Writes settings one by one into the options it was given by reference. It lives through the
// whole list, so that it can say at the end whether any of them named a port.
class Applier {
public:
    Applier(BridgeOptions& options, const OptionSources& sources)
        : options_(options), sources_(sources) {}

    // Expects a key that unknownKey() has let through: one that matches no branch is ignored
    // without an error. Called again with the same key, it overwrites the earlier value, which is
    // how the command line wins over the file.
    std::optional<QString> apply(const Setting& s) {
        const QString& k = s.key;
        if (k == u"port") {
            if (s.value.isEmpty())
                return QStringLiteral("%1 demande le chemin d'un port").arg(s.origin);
            options_.line.port = s.value;
            portGiven_ = true;
        } else if (isLineOption(k)) {
            // The line's own options are parsed by the shared code, which writes to the line
            // settings or the answer timeout; its refusal is passed on as it is.
            return setLineOption(k, s.value, s.origin, options_.line, options_.answerTimeoutMs);
        } else if (k == u"broker") {
            return brokerAddress(s, options_);
        } else if (k == u"id") {
            if (!isTopicLevel(s.value))
                return QStringLiteral("%1 « %2 » : un nom sans « / », « + », « # » ni espace "
                                      "est attendu")
                    .arg(s.origin, s.value);
            options_.id = s.value;
        } else if (k == u"topic-prefix" || k == u"discovery-prefix") {
            if (!isTopicPath(s.value))
                return QStringLiteral("%1 « %2 » : des noms séparés par « / », sans « + », "
                                      "« # » ni espace, sont attendus")
                    .arg(s.origin, s.value);
            (k == u"topic-prefix" ? options_.topicPrefix : options_.discoveryPrefix) = s.value;
        } else if (k == u"tls-ca") {
            options_.tlsCaFile = s.value;
        } else if (k == u"tls-cert") {
            options_.tlsCertFile = s.value;
        } else if (k == u"tls-key") {
            options_.tlsKeyFile = s.value;
        } else if (k == u"username") {
            options_.username = s.value;
        } else if (k == u"password-file") {
            options_.passwordFile = s.value;
            // The file is read while the setting is applied, so an unreadable one stops the start
            // even if a later password-file would replace it. An empty file still splits into one
            // empty piece, so front() has something to return and the password is empty.
            const auto content = sources_.readFile(s.value);
            if (const int* error = std::get_if<int>(&content))
                return QStringLiteral("%1 : le fichier « %2 » ne se lit pas : %3")
                    .arg(s.origin, s.value, systemErrorText(*error));
            // The first line: an editor's final newline is not part of the password.
            options_.password =
                QString::fromUtf8(std::get<QByteArray>(content).split('\n').front()).trimmed();
        } else if (k == u"sequences") {
            options_.sequencesDir = s.value;
        } else if (k == u"records") {
            options_.recordsDir = s.value;
        } else if (k == u"record-limit") {
            // The upper limit, 1073741824, still fits in an int, and zero is refused.
            return wholeNumber(s, 1, 1024 * 1024 * 1024, options_.recordLimitKiB);
        } else if (k == u"no-discovery") {
            options_.discovery = false;
        } else if (k == u"final" || k == u"initial") {
            // Both keys share the parsing and differ only in the field this reference is bound to.
            auto& value = k == u"final" ? options_.finalValue : options_.initialValue;
            value = parseValueArgument(s.value);
            if (!value)
                return QStringLiteral("%1 : ").arg(s.origin) + refusedValueText(s.value);
        } else if (k == u"profile") {
            options_.profilePath = s.value;
        } else if (k == u"verbose") {
            options_.verbose = true;
        } else if (k == u"no-mqtt") {
            options_.mqtt = false;
        } else if (k == u"socket-group") {
            options_.socketGroup = s.value;
        }
        return std::nullopt;
    }

    bool portGiven() const { return portGiven_; }

private:
    BridgeOptions& options_;
    const OptionSources& sources_;
    bool portGiven_ = false;
};

const QString SeeHelp = QStringLiteral(" ; voir « ondavel-mqtt --help »");

// The password is caught before the general test, which would only call it unknown; the user is
// told instead where a password may come from. Used for file and command line alike.
std::optional<QString> unknownKey(const QString& key, const QString& origin) {
    if (key == u"password")
        return QStringLiteral("%1 : le mot de passe ne se donne pas ainsi (il se verrait dans la "
                              "liste des processus) ; donnez --password-file FICHIER ou la "
                              "variable ONDAVEL_MQTT_PASSWORD")
            .arg(origin);
    if (!isOption(key))
        return QStringLiteral("option « %1 » inconnue").arg(origin) + SeeHelp;
    return std::nullopt;
}

// The settings of a --config file, in its order.
std::variant<QList<Setting>, OptionError> configSettings(const QString& path,
                                                         const OptionSources& sources) {
    const auto content = sources.readFile(path);
    if (const int* error = std::get_if<int>(&content))
        return OptionError{QStringLiteral("--config : le fichier « %1 » ne se lit pas : %2")
                               .arg(path, systemErrorText(*error))};
    QList<Setting> settings;
    const QList<QByteArray> lines = std::get<QByteArray>(content).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        // A '#' is a comment only at the start of a line; further on it belongs to the value.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString origin = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        const auto equals = line.indexOf(u'=');
        const auto space = line.indexOf(u' ');
        // The first '=' cuts the line wherever it stands, and a space only when there is none: "id
        // = bench" and "id bench" both give the key "id" and the value "bench". A line with
        // neither is a key alone, as for "verbose".
        const auto cut = equals >= 0 ? equals : space;
        const QString key = (cut >= 0 ? line.left(cut) : line).trimmed();
        const QString value = cut >= 0 ? line.mid(cut + 1).trimmed() : QString();
        // Tested by itself, since unknownKey() accepts "config": a file cannot name another file.
        if (key == u"config")
            return OptionError{QStringLiteral("%1 : « config » ne va que sur la ligne de "
                                              "commande")
                                   .arg(origin)};
        if (auto error = unknownKey(key, origin + QStringLiteral(" ") + key))
            return OptionError{*error};
        const bool takesValue = takes(key) == Takes::Value;
        if (takesValue == value.isEmpty() && takesValue)
            return OptionError{QStringLiteral("%1 : « %2 » demande une valeur").arg(origin, key)};
        if (!takesValue && !value.isEmpty())
            return OptionError{
                QStringLiteral("%1 : « %2 » ne prend pas de valeur").arg(origin, key)};
        // Applier's messages begin with the origin alone, so it carries the key as well as the
        // place: "board.conf:3 (id)".
        settings << Setting{key, value, QStringLiteral("%1 (%2)").arg(origin, key)};
    }
    return settings;
}

} // namespace

// The characters refused are the separator and wildcards of MQTT topics, plus spaces and control
// characters. The limit of 200 counts UTF-16 units, not bytes.
bool isTopicLevel(const QString& name) {
    if (name.isEmpty() || name.size() > 200)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'+' || c == u'#' || c.isSpace() ||
               c.category() == QChar::Other_Control;
    });
}

std::variant<BridgeOptions, OptionError> parseBridgeOptions(const QStringList& arguments,
                                                            const OptionSources& sources) {
    BridgeOptions options;
    QList<Setting> fromLine;
    QString configPath;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        // Returns at once, so nothing after it is checked and no port is needed; an error in an
        // earlier argument is still reported first.
        if (argument == u"--help" || argument == u"-h") {
            options.action = BridgeOptions::Action::Help;
            return options;
        }
        if (argument == u"--version") {
            options.action = BridgeOptions::Action::Version;
            return options;
        }
        if (argument == u"-p")
            argument = QStringLiteral("--port");
        if (!argument.startsWith(u"--"))
            return OptionError{QStringLiteral("argument « %1 » inattendu").arg(argument) + SeeHelp};
        QString value;
        bool attached = false;
        // Only the first '=' separates, so a value may contain others: "--profile=a=b" gives
        // "a=b". `attached` tells an empty value after '=' from no value at all.
        if (const auto equals = argument.indexOf(u'='); equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            attached = true;
        }
        const QString key = argument.mid(2);
        if (auto error = unknownKey(key, argument))
            return OptionError{*error};
        if (takes(key) == Takes::Nothing) {
            if (attached)
                return OptionError{QStringLiteral("%1 ne prend pas de valeur").arg(argument)};
        } else if (!attached) {
            if (i + 1 >= arguments.size())
                return OptionError{QStringLiteral("%1 demande une valeur").arg(argument) + SeeHelp};
            // The next argument is taken whatever it looks like, even with leading dashes, and the
            // loop then steps past it.
            value = arguments[++i];
        }
        // The path is kept out of the settings because the file has to be read and placed before
        // them, wherever --config stood. Given twice, the last path counts.
        if (key == u"config")
            configPath = value;
        else
            fromLine << Setting{key, value, argument};
    }

    QList<Setting> settings;
    if (!configPath.isEmpty()) {
        auto fromFile = configSettings(configPath, sources);
        if (auto* error = std::get_if<OptionError>(&fromFile))
            return *error;
        settings = std::get<QList<Setting>>(fromFile);
    }
    settings += fromLine; // later settings win

    Applier applier(options, sources);
    bool passwordFileGiven = false;
    for (const Setting& setting : settings) {
        if (auto error = applier.apply(setting))
            return OptionError{*error};
        passwordFileGiven = passwordFileGiven || setting.key == u"password-file";
    }
    // Asks whether a password file was given, not whether the password is empty: an empty file is
    // not replaced by the variable.
    if (!passwordFileGiven)
        options.password = sources.passwordVariable;
    if (!applier.portGiven()) {
        if (sources.portVariable.isEmpty())
            return OptionError{QStringLiteral("aucun port : donnez --port CHEMIN ou la variable "
                                              "ONDAVEL_PORT")};
        options.line.port = sources.portVariable;
    }
    // Looks at the line as a whole, so it has to wait for the last setting: the values that clash
    // may come one from the file and one from the command line.
    if (auto conflict = lineSettingsConflict(options.line))
        return OptionError{*conflict};
    // Comes after the variable has been read, so a password from there needs a user name too.
    if (!options.password.isEmpty() && options.username.isEmpty())
        return OptionError{QStringLiteral("un mot de passe sans --username : donnez le nom "
                                          "d'utilisateur du broker")};
    return options;
}

// Prefers the adapter's by-id name, which stays the same when the port number changes, and falls
// back on the port's own path.
QString defaultBoardId(const QString& port, const QStringList& byIdNames,
                       const std::function<QString(const QString&)>& resolve) {
    static const QString byId = QStringLiteral("/dev/serial/by-id/");
    QString id;
    if (port.startsWith(byId)) {
        id = port.mid(byId.size());
    } else {
        const QString device = resolve(port);
        for (const QString& name : byIdNames) {
            // Both sides are resolved, so names that lead to the same device match. An empty
            // result means the port could not be resolved and must match nothing. With several
            // matches the first in the list is taken.
            if (!device.isEmpty() && resolve(byId + name) == device) {
                id = name;
                break;
            }
        }
        if (id.isEmpty()) {
            // "/dev/" has five characters: "/dev/ttyUSB0" gives "ttyUSB0" and "/dev/pts/3" gives
            // "pts-3". A path elsewhere keeps its leading slash as a dash: "/tmp/board" gives
            // "-tmp-board".
            id = port.startsWith(u"/dev/") ? port.mid(5) : port;
            id.replace(u'/', u'-');
        }
    }
    // Replaces the very characters isTopicLevel() refuses, since the name is to serve as a topic
    // level; the two lists must change together.
    for (QChar& c : id) {
        if (c == u'+' || c == u'#' || c == u'/' || c.isSpace() ||
            c.category() == QChar::Other_Control)
            c = u'_';
    }
    return id;
}
