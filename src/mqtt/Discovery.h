// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The documents through which Home Assistant finds the board by itself (MQTT discovery): the ten
// channels as switches, the value as a sensor, a play and a stop button for each sequence file,
// all under one device and all unavailable when the board's status is not "online".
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
// The two buttons of the sequence file `name`.
QList<Message> fileEntities(const Board& board, const QString& name);
// The topic filter that holds every button of the board, so that the buttons of files that went
// away while the daemon was not running can be found and removed.
QString buttonsFilter(const Board& board);
// The topic filter that holds every entity of the board, for --no-discovery to withdraw what an
// earlier run published.
QString entitiesFilter(const Board& board);
// Where Home Assistant says "online" when it starts: the documents are published again then.
QString birthTopic(const Board& board);
// The same topics with empty payloads, which remove them.
QList<Message> removals(const QList<Message>& published);

// A name reduced to what an entity id may hold ([A-Za-z0-9_-]), with a short hash of the whole
// name so that two names that reduce alike stay apart.
QString entityKey(const QString& name);

} // namespace Discovery
