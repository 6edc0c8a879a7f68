// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/Discovery.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Discovery {

namespace {

// Builds the Home Assistant discovery documents as topic and payload pairs and hands them back;
// nothing is sent from here and no state is kept between calls. Each entity starts from common(),
// which gives it its name, unique id, availability and device, then gets its own topics and goes
// through message(), which serialises it and derives its config topic. The board's node id ties
// these together: it stands in the unique ids, in the config topics and in the filter that finds
// them again, so a change to it orphans what an earlier run published.
QString reduced(const QString& name) {
    QString out;
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        out += plain ? c : u'_';
    }
    // The cut comes before entityKey() adds its hash, so the hash is never shortened: a key has at
    // most 60 + 1 + 8 = 69 characters.
    return out.left(60);
}

// The two words produced here must stay the same as payload_available and payload_not_available in
// common().
const QString AvailabilityTemplate =
    QStringLiteral("{{ 'online' if value == 'online' else 'offline' }}");

// The key holds no slash, so the node id stays a single topic level even for a name with a prefix:
// "maison/b1" gives "ondavel_maison_b1_" and eight hexadecimal digits.
QString nodeId(const Board& board) {
    return QStringLiteral("ondavel_") + entityKey(board.name);
}

// `key` must differ between the entities of a board, since it alone separates their unique ids.
// The same node in every device block is what makes Home Assistant group them as one device.
QJsonObject common(const Board& board, const QString& name, const QString& key) {
    const QString node = nodeId(board);
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("unique_id"), node + u'_' + key},
        {QStringLiteral("availability_topic"), board.topicBase + QStringLiteral("status")},
        // Home Assistant ignores a status payload that is neither of the two below, and would
        // keep the entities available through "port perdu" or any status added later: every
        // status but "online" is read as "offline".
        {QStringLiteral("availability_template"), AvailabilityTemplate},
        {QStringLiteral("payload_available"), QStringLiteral("online")},
        {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
        {QStringLiteral("qos"), 1},
        // Which program published the entity, as Home Assistant shows it and logs it.
        {QStringLiteral("origin"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Ondavel")},
                                               {QStringLiteral("sw_version"), board.version}}},
        {QStringLiteral("device"),
         QJsonObject{{QStringLiteral("identifiers"), QJsonArray{node}},
                     {QStringLiteral("name"), QStringLiteral("Ondavel ") + board.name},
                     {QStringLiteral("manufacturer"), QStringLiteral("Ondavel")},
                     {QStringLiteral("model"), QStringLiteral("Carte de dix sorties")},
                     {QStringLiteral("sw_version"), board.version}}},
    };
}

// Prefix "homeassistant", component "switch" and key "voie_3" give
// "homeassistant/switch/NODE/voie_3/config". The key must stay one topic level, or
// entitiesFilter() would no longer match the topic.
Message message(const Board& board, const QString& component, const QString& key,
                const QJsonObject& document) {
    return {QStringLiteral("%1/%2/%3/%4/config")
                .arg(board.discoveryPrefix, component, nodeId(board), key),
            QJsonDocument(document).toJson(QJsonDocument::Compact)};
}

} // namespace

// The hash is taken over the full name, before reduction: "a/b" and "a_b" both reduce to "a_b" but
// end in different digits.
QString entityKey(const QString& name) {
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return reduced(name) + u'_' + QString::fromLatin1(hash);
}

QList<Message> boardEntities(const Board& board) {
    QList<Message> messages;
    for (int channel = 1; channel <= 10; ++channel) {
        // The key comes from the channel's number and not from its name, so renaming a channel
        // changes its label and keeps the same entity.
        const QString key = QStringLiteral("voie_%1").arg(channel);
        // Channels count from 1 and the list from 0: with three names, channel 3 takes
        // channelNames[2] and channel 4 falls back to "Voie 4".
        QJsonObject document =
            common(board,
                   channel <= board.channelNames.size() ? board.channelNames[channel - 1]
                                                        : QStringLiteral("Voie %1").arg(channel),
                   key);
        const QString topic = board.topicBase + QStringLiteral("voie/%1/").arg(channel);
        document.insert(QStringLiteral("command_topic"), topic + QStringLiteral("set"));
        document.insert(QStringLiteral("state_topic"), topic + QStringLiteral("state"));
        document.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
        document.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
        document.insert(QStringLiteral("state_on"), QStringLiteral("ON"));
        document.insert(QStringLiteral("state_off"), QStringLiteral("OFF"));
        // The switch waits for the state topic instead of assuming that its command succeeded.
        document.insert(QStringLiteral("optimistic"), false);
        // A retained command would be delivered again at each new subscription and would switch
        // the channel without anyone asking.
        document.insert(QStringLiteral("retain"), false);
        messages << message(board, QStringLiteral("switch"), key, document);
    }
    QJsonObject value = common(board, QStringLiteral("Valeur"), QStringLiteral("valeur"));
    value.insert(QStringLiteral("state_topic"), board.topicBase + QStringLiteral("value/state"));
    value.insert(QStringLiteral("icon"), QStringLiteral("mdi:numeric"));
    messages << message(board, QStringLiteral("sensor"), QStringLiteral("valeur"), value);
    // A refused command would only make a switch spring back: its reason is shown here, with
    // the command's topic and payload as attributes. A state holds 255 characters at most.
    QJsonObject refusal =
        common(board, QStringLiteral("Dernier refus"), QStringLiteral("dernier_refus"));
    refusal.insert(QStringLiteral("state_topic"), board.topicBase + QStringLiteral("error"));
    refusal.insert(QStringLiteral("value_template"),
                   QStringLiteral("{{ value_json.error[:255] }}"));
    // State and attributes read the same topic, so one message updates both and they cannot
    // disagree.
    refusal.insert(QStringLiteral("json_attributes_topic"),
                   board.topicBase + QStringLiteral("error"));
    refusal.insert(QStringLiteral("icon"), QStringLiteral("mdi:alert-circle-outline"));
    messages << message(board, QStringLiteral("sensor"), QStringLiteral("dernier_refus"), refusal);
    return messages;
}

// Four messages come back whatever `files` holds; without files, the first two keep their topics
// and lose only their payloads, since the topic says which entity to withdraw.
QList<Message> sequenceEntities(const Board& board, const QStringList& files) {
    QList<Message> messages;
    QJsonObject select = common(board, QStringLiteral("Séquence"), QStringLiteral("sequence"));
    select.insert(QStringLiteral("command_topic"), board.topicBase + ChoiceCommand);
    select.insert(QStringLiteral("state_topic"), board.topicBase + ChoiceState);
    select.insert(QStringLiteral("options"), QJsonArray::fromStringList(files));
    select.insert(QStringLiteral("retain"), false);
    select.insert(QStringLiteral("icon"), QStringLiteral("mdi:playlist-play"));
    QJsonObject play = common(board, QStringLiteral("Jouer"), QStringLiteral("jouer"));
    play.insert(QStringLiteral("command_topic"), board.topicBase + ChoicePlay);
    play.insert(QStringLiteral("payload_press"), QStringLiteral("PRESS"));
    play.insert(QStringLiteral("retain"), false);
    play.insert(QStringLiteral("icon"), QStringLiteral("mdi:play"));
    // The loop takes a copy because the elements of an initializer list are const, and the payload
    // may have to be cleared.
    for (Message entity :
         {message(board, QStringLiteral("select"), QStringLiteral("sequence"), select),
          message(board, QStringLiteral("button"), QStringLiteral("jouer"), play)}) {
        if (files.isEmpty())
            entity.payload.clear();
        messages << entity;
    }
    // An empty message on sequence/stop stops whatever plays.
    QJsonObject stop = common(board, QStringLiteral("Arrêter"), QStringLiteral("arreter"));
    stop.insert(QStringLiteral("command_topic"), board.topicBase + QStringLiteral("sequence/stop"));
    stop.insert(QStringLiteral("payload_press"), QString());
    stop.insert(QStringLiteral("retain"), false);
    stop.insert(QStringLiteral("icon"), QStringLiteral("mdi:stop"));
    // The stop button and the state sensor below do not depend on `files`: they stay in place when
    // the select and "Jouer" are withdrawn.
    messages << message(board, QStringLiteral("button"), QStringLiteral("arreter"), stop);
    // The state says in a word whether a file plays and how the last play ended; its file, step,
    // pass, record and figures come as attributes. A state holds 255 characters at most.
    QJsonObject state =
        common(board, QStringLiteral("État de la séquence"), QStringLiteral("etat_sequence"));
    const QString stateTopic = board.topicBase + QStringLiteral("sequence/state");
    state.insert(QStringLiteral("state_topic"), stateTopic);
    // `playing` is tested first, so an `ended` in the same message shows only once nothing plays;
    // with neither, the text is "à l'arrêt".
    state.insert(QStringLiteral("value_template"),
                 QStringLiteral("{% if value_json.playing %}en cours{% elif value_json.ended is "
                                "defined %}{{ value_json.ended[:255] }}{% else %}à l'arrêt"
                                "{% endif %}"));
    state.insert(QStringLiteral("json_attributes_topic"), stateTopic);
    state.insert(QStringLiteral("icon"), QStringLiteral("mdi:timeline-clock-outline"));
    messages << message(board, QStringLiteral("sensor"), QStringLiteral("etat_sequence"), state);
    return messages;
}

// The first "+" stands for the component and the second for the key, so switches, sensors, selects
// and buttons all match, while another board's node id does not.
QString entitiesFilter(const Board& board) {
    return QStringLiteral("%1/+/%2/+/config").arg(board.discoveryPrefix, nodeId(board));
}

// This is Home Assistant's default birth topic when its discovery prefix is the board's.
QString birthTopic(const Board& board) {
    return board.discoveryPrefix + QStringLiteral("/status");
}

} // namespace Discovery
