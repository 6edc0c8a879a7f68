// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/PlayRequest.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// What a message on one of the command topics asks of the board, checked: a channel in range,
// a value a value, a sequence file that is a file of the sequences' folder and nothing else.
namespace BoardCommand {

enum class Switch { On, Off, Toggle };

struct SetChannel {
    int channel = 1; // 1..10, "Voie 1" is the lowest bit
    Switch action = Switch::On;
};
struct SetValue {
    OutputValue value = 0;
};
// The file's path is inside the sequences' folder, symbolic links resolved; the record, the name
// of one to write in the records' folder, as given.
struct Play : PlayRequest {
    QString name; // the file as given, for states and messages
};
// Stops the play; with a file name, only when that file is the one playing.
struct Stop {
    QString name;
};

using Command = std::variant<SetChannel, SetValue, Play, Stop>;

struct Refusal {
    QString text; // French, for the error topic and the log
};

// A command payload longer than this is refused unread: none needs a tenth of it.
inline constexpr qsizetype MaxPayload = 4096;

struct Context {
    QString sequencesDir; // empty: no file may be played
    int shortestStepMs = 4;
    QString recordsDir; // empty: no run may be recorded
};

// `topic` is what follows "PREFIX/ID/" ("voie/3/set", "value/set", "sequence/play",
// "sequence/stop").
std::variant<Command, Refusal> parse(const QString& topic, const QByteArray& payload,
                                     const Context& context);

// The file `name` of the folder, resolved; nullopt with the refusal's text when `name` is not a
// plain name of a regular file whose real place is in the folder itself.
std::variant<QString, Refusal> fileInFolder(const QString& name, const QString& folder);

// Nothing, or the refusal's text when `name` cannot be a record of the folder: only a plain name
// may be, never one that walks out of it.
std::optional<Refusal> recordNameRefusal(const QString& name, const QString& folder);

} // namespace BoardCommand
