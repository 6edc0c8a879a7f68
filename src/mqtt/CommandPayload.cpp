// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/CommandPayload.h"

#include "core/PlayBounds.h"
#include "core/ValueArgument.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace BoardCommand {

namespace {

// Turns an MQTT topic and its payload into one typed board command, or into a French refusal
// saying what was expected. `parse` bounds the payload's size, then picks a reader by topic: a
// channel word, a value, or the JSON of a play or a stop. Each reader returns at its first failed
// check, so a command that comes out has passed all of them. Nothing is kept between calls; the
// folders and the shortest step come in through the context, and only the lookup of a sequence
// file touches the disk.
Refusal refused(QString text) {
    return Refusal{std::move(text)};
}

// Channels 1 to 10 are accepted in their plain form alone: "voie/10/set" gives 10, while
// "voie/0/set", "voie/11/set" and "voie/03/set" give nothing and end in `parse` as unknown topics.
// The pattern bounds the number, so no range check follows.
std::optional<int> channelOfTopic(const QString& topic) {
    static const QRegularExpression pattern(QStringLiteral("^voie/(10|[1-9])/set$"));
    const auto match = pattern.match(topic);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

std::variant<Command, Refusal> channelCommand(int channel, const QString& text) {
    // Case and surrounding blanks do not matter: " on\n" switches the channel on. The refusal
    // below quotes the text as received, cut to 40 characters.
    const QString word = text.trimmed().toUpper();
    if (word == u"ON")
        return SetChannel{channel, Switch::On};
    if (word == u"OFF")
        return SetChannel{channel, Switch::Off};
    if (word == u"TOGGLE")
        return SetChannel{channel, Switch::Toggle};
    return refused(QStringLiteral("« %1 » non valide pour Voie %2 : ON, OFF ou TOGGLE est attendu")
                       .arg(text.left(40))
                       .arg(channel));
}

// A field's value as it was written, so that a message shows what was sent: 12, "10", true.
QString writtenValue(const QJsonValue& field) {
    // A Qt JSON document holds an array or an object, not a lone value, so the field is wrapped in
    // an array and the two brackets are cut off again: 12 becomes [12], then 12. A string keeps
    // its quotes, which lets the message tell "10" from 10.
    const QByteArray inArray = QJsonDocument(QJsonArray{field}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(inArray.mid(1, inArray.size() - 2)).left(40);
}

// A whole number of a JSON field, from `low` to `high`.
std::variant<int, Refusal> wholeNumber(const QJsonValue& field, const char* key, int low,
                                       int high) {
    if (!field.isDouble())
        return refused(QStringLiteral("« %1 » doit être un nombre entier, pas « %2 » : de %3 à "
                                      "%4, sans guillemets")
                           .arg(QLatin1String(key), writtenValue(field))
                           .arg(low)
                           .arg(high));
    // 12 and 12.0 both pass as 12; 12.5 is in range but differs from its truncation, and is
    // refused.
    const double number = field.toDouble(-1);
    // The range first: a number beyond any integer type has no whole value to compare with.
    if (!(number >= low && number <= high) || number != std::trunc(number))
        return refused(QStringLiteral("« %1 » « %2 » : un nombre entier de %3 à %4 est attendu")
                           .arg(QLatin1String(key), writtenValue(field))
                           .arg(low)
                           .arg(high));
    // The range test has already bounded the number by two ints, so this conversion cannot
    // overflow.
    return int(number);
}

// The first key that the object `json` (valid JSON) names twice. The parser keeps only one of
// them, silently; a command that says two things is refused rather than guessed at.
std::optional<QString> repeatedKey(const QByteArray& json) {
    // Scans the raw bytes, following depth and whether the next string is a key. In
    // {"file":"a","file":"b"} the brace announces a key, "file" is stored, "a" is passed over as a
    // value, the comma announces a key again, and the second "file" is returned. Keys of nested
    // objects are not compared.
    QStringList keys;
    int depth = 0;
    bool keyNext = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            qsizetype end = i + 1;
            // A backslash takes the following byte with it, so an escaped quote does not end the
            // string.
            while (end < json.size() && json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            if (depth == 1 && keyNext) {
                // Decoded, so that "file" and "\u0066ile" are one key.
                const QString key = QJsonDocument::fromJson('[' + json.mid(i, end - i + 1) + ']')
                                        .array()
                                        .at(0)
                                        .toString();
                if (keys.contains(key))
                    return key;
                keys << key;
                keyNext = false;
            }
            // Jumps to the closing quote, so that braces, brackets and commas inside a string
            // never count as structure.
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            // An opening array, or an object further in, clears the flag; the next comma back at
            // depth 1 sets it again.
            keyNext = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            keyNext = true;
        }
    }
    return std::nullopt;
}

// Call it only once the payload has parsed without error, since the scan relies on valid JSON.
std::optional<Refusal> repeatedKeyRefusal(const QByteArray& json) {
    if (const auto key = repeatedKey(json))
        return refused(QStringLiteral("champ « %1 » donné deux fois : chaque champ ne se donne "
                                      "qu'une fois")
                           .arg(key->left(40)));
    return std::nullopt;
}

// Checks run from the JSON's shape through each field to the file itself, and the first failure is
// the one reported. Optional fields left out keep the defaults of `Play`.
std::variant<Command, Refusal> playCommand(const QByteArray& payload, const Context& context) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refused(QStringLiteral("JSON non valide : un objet {\"file\": \"NOM\", \"step\": "
                                      "MS, \"repeat\": N} est attendu"));
    // This has to look at the payload, not at the parsed object, where a repeated key has already
    // been merged into one.
    if (auto refusal = repeatedKeyRefusal(payload))
        return *refusal;
    const QJsonObject object = document.object();
    static const QStringList known = {QStringLiteral("file"),   QStringLiteral("step"),
                                      QStringLiteral("repeat"), QStringLiteral("loop"),
                                      QStringLiteral("final"),  QStringLiteral("record")};
    for (const QString& key : object.keys()) {
        if (!known.contains(key))
            return refused(QStringLiteral("champ « %1 » inconnu : file, step, repeat, loop, "
                                          "final ou record est attendu")
                               .arg(key.left(40)));
    }
    Play play;
    const QJsonValue file = object.value(u"file");
    // `toString` gives an empty string for anything that is not a string, so one test catches a
    // missing, a mistyped and an empty field; the message then tells the three apart.
    if (!object.contains(u"file") || file.toString().isEmpty())
        return refused((file.isString() ? QStringLiteral("« file » est vide")
                        : file.isUndefined()
                            ? QStringLiteral("« file » manque")
                            : QStringLiteral("« file » doit être un texte, pas « %1 »")
                                  .arg(writtenValue(file))) +
                       QStringLiteral(" : le nom d'un fichier du dossier des séquences, entre "
                                      "guillemets, est attendu"));
    play.name = file.toString();
    if (object.contains(u"step")) {
        const auto step = wholeNumber(object.value(u"step"), "step", ShortestStepMs, LongestStepMs);
        if (const auto* refusal = std::get_if<Refusal>(&step))
            return *refusal;
        play.stepMs = std::get<int>(step);
        // A second, separate bound: the fixed limits apply to any play, this one comes from the
        // caller's context and may be stricter. With the context's default of 4, a step of 4
        // passes this test.
        if (play.stepMs < context.shortestStepMs)
            return refused(QStringLiteral("« step » %1 est trop court : le pas doit durer au "
                                          "moins %2 ms")
                               .arg(play.stepMs)
                               .arg(context.shortestStepMs));
    }
    if (object.contains(u"repeat")) {
        // Presence alone counts: "repeat" beside "loop": false is refused too.
        if (object.contains(u"loop"))
            return refused(QStringLiteral("« repeat » et « loop » s'excluent : choisissez l'un "
                                          "ou l'autre"));
        const auto repeat =
            wholeNumber(object.value(u"repeat"), "repeat", FewestPasses, MostPasses);
        if (const auto* refusal = std::get_if<Refusal>(&repeat))
            return *refusal;
        play.repeat = std::get<int>(repeat);
    }
    if (object.contains(u"loop")) {
        if (!object.value(u"loop").isBool())
            return refused(QStringLiteral("« loop » « %1 » : true ou false, sans guillemets, est "
                                          "attendu")
                               .arg(writtenValue(object.value(u"loop"))));
        play.loop = object.value(u"loop").toBool();
    }
    if (object.contains(u"final")) {
        const QJsonValue final = object.value(u"final");
        // Quotes are required because a JSON number cannot keep leading zeros, and a value such as
        // "000" needs them.
        if (!final.isString())
            return refused(QStringLiteral("« final » doit être un texte, pas « %1 » : une valeur "
                                          "entre guillemets, comme \"final\": \"000\", est "
                                          "attendue")
                               .arg(writtenValue(final)));
        play.finalValue = parseValueArgument(final.toString());
        if (!play.finalValue)
            return refused(refusedValueText(final.toString().left(40)));
    }
    if (object.contains(u"record")) {
        const QJsonValue record = object.value(u"record");
        if (!record.isString() || record.toString().isEmpty())
            return refused(QStringLiteral("« record » : le nom d'un fichier du dossier des "
                                          "relevés est attendu"));
        // Only the name is checked here; nothing is created or opened, and the record need not
        // exist.
        if (auto refusal = recordNameRefusal(record.toString(), context.recordsDir))
            return *refusal;
        play.record = record.toString();
    }
    // Left for last, so the disk is consulted only for a request that is otherwise valid.
    // `play.name` stays as given for messages, while `filePath` receives the resolved place.
    const auto path = fileInFolder(play.name, context.sequencesDir);
    if (const auto* refusal = std::get_if<Refusal>(&path))
        return *refusal;
    play.filePath = std::get<QString>(path);
    return play;
}

std::variant<Command, Refusal> stopCommand(const QByteArray& payload) {
    // An empty or blank payload is a valid stop: it leaves the name empty, so the stop is not tied
    // to one file.
    if (payload.trimmed().isEmpty())
        return Stop{};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    // Comes before the size test below, which a repeated key would slip past:
    // {"file":"a","file":"b"} parses to an object of one field.
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        if (auto refusal = repeatedKeyRefusal(payload))
            return *refusal;
    }
    // After a failed parse, or for an array, this is simply an empty object, and the condition
    // below refuses it.
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() || object.size() != 1 ||
        !object.value(u"file").isString())
        return refused(QStringLiteral("JSON non valide : rien, ou un objet {\"file\": \"NOM\"} "
                                      "est attendu"));
    return Stop{object.value(u"file").toString()};
}

} // namespace

// Judges the name by its text alone, without looking at the disk. A zero character is refused
// because system calls would end the path there.
std::optional<Refusal> recordNameRefusal(const QString& name, const QString& folder) {
    const QString shown = name.left(80);
    if (folder.isEmpty())
        return refused(QStringLiteral("relevé « %1 » refusé : aucun dossier de relevés "
                                      "(--records)")
                           .arg(shown));
    if (name.contains(u'/') || name.contains(QChar(0)) || name == u"." || name == u"..")
        return refused(QStringLiteral("« %1 » refusé : seul le nom d'un fichier du dossier des "
                                      "relevés est accepté")
                           .arg(shown));
    return std::nullopt;
}

std::variant<QString, Refusal> fileInFolder(const QString& name, const QString& folder) {
    const QString shown = name.left(80);
    if (folder.isEmpty())
        return refused(QStringLiteral("fichier « %1 » inconnu : aucun dossier de séquences "
                                      "(--sequences)")
                           .arg(shown));
    // A plain name, nothing that walks: the folder's own files are the only choice.
    if (name.contains(u'/') || name.contains(QChar(0)) || name == u"." || name == u"..")
        return refused(QStringLiteral("« %1 » refusé : seul le nom d'un fichier du dossier des "
                                      "séquences est accepté")
                           .arg(shown));
    // Both paths are made canonical so that they compare equal even when the folder is itself
    // reached through a link. The canonical path is empty when nothing exists there, which covers
    // a missing file, a missing folder and a dangling link.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(QDir(folder).filePath(name));
    const QString realFile = file.canonicalFilePath();
    if (realFolder.isEmpty() || realFile.isEmpty())
        return refused(QStringLiteral("fichier « %1 » inconnu dans %2").arg(shown, folder));
    // A symbolic link may name a file of the folder, never one elsewhere.
    if (QFileInfo(realFile).absolutePath() != realFolder)
        return refused(QStringLiteral("« %1 » refusé : le lien mène hors du dossier des "
                                      "séquences")
                           .arg(shown));
    // A subfolder also has a plain name and the right parent, so it gets this far and is stopped
    // here.
    if (!QFileInfo(realFile).isFile())
        return refused(QStringLiteral("« %1 » n'est pas un fichier ordinaire").arg(shown));
    // The resolved path is returned, so whoever opens it reaches the file that was checked without
    // going through the link again.
    return realFile;
}

std::variant<Command, Refusal> parse(const QString& topic, const QByteArray& payload,
                                     const Context& context) {
    // Size comes first, before any decoding: 4096 bytes pass, 4097 are refused whatever the topic.
    if (payload.size() > MaxPayload)
        return refused(QStringLiteral("message de %1 octets refusé : %2 au plus")
                           .arg(payload.size())
                           .arg(MaxPayload));
    if (const auto channel = channelOfTopic(topic))
        return channelCommand(*channel, QString::fromUtf8(payload));
    if (topic == u"value/set") {
        // Trimming lets a value sent with a trailing newline through.
        const QString text = QString::fromUtf8(payload).trimmed();
        if (const auto value = parseValueArgument(text))
            return SetValue{*value};
        return refused(refusedValueText(text.left(40)));
    }
    if (topic == u"sequence/play")
        return playCommand(payload, context);
    if (topic == u"sequence/stop")
        return stopCommand(payload);
    return refused(QStringLiteral("sujet « %1 » inconnu").arg(topic.left(80)));
}

} // namespace BoardCommand
