// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

// The documents through which Home Assistant finds the board by itself (MQTT discovery): the ten
// channels as switches, the value and the last refusal as sensors, the sequence files as one
// select with a play and a stop button and the play's state as a sensor, all under one device
// and all unavailable when the board's status is not "online".
namespace Discovery {

struct Message {
    QString topic;
    QByteArray payload; // empty: the entity is removed
};

struct Board {
    QString discoveryPrefix; // "homeassistant"
    QString topicBase;       // "ondavel/ID/"
    // "ID", or "PREFIX/ID" under another topic prefix: its entities' ids and its device.
    QString name;
    QString version;
    // The switches' names, "Voie 3 (Moteur)", channel 1 first; "Voie N" for those missing.
    QStringList channelNames;
};

// The switches, the value's sensor and the last refusal's.
QList<Message> boardEntities(const Board& board);
// The topics of the sequences' select and of its play button, after "PREFIX/ID/".
inline constexpr QLatin1StringView ChoiceCommand{"sequence/choice/set"};
inline constexpr QLatin1StringView ChoiceState{"sequence/choice/state"};
inline constexpr QLatin1StringView ChoicePlay{"sequence/choice/play"};
// The select's state while no file is chosen: Home Assistant shows it as unknown.
inline constexpr QLatin1StringView NoChoice{"None"};

// The select offering `files` (the sequence files that may be played) with its "Jouer" button,
// the "Arrêter" button and the play's state sensor. Without files, the select and "Jouer" are
// withdrawn (empty payloads): a select must offer at least one option.
QList<Message> sequenceEntities(const Board& board, const QStringList& files);
// The topic filter that holds every entity of the board, so that what an earlier run published
// and this one does not (per-file buttons of older versions, files gone while the daemon was not
// running, everything under --no-discovery) can be found and withdrawn.
QString entitiesFilter(const Board& board);
// Where Home Assistant says "online" when it starts: the documents are published again then.
QString birthTopic(const Board& board);

// A name reduced to what an entity id may hold ([A-Za-z0-9_-]), with a short hash of the whole
// name so that two names that reduce alike stay apart.
QString entityKey(const QString& name);

} // namespace Discovery
