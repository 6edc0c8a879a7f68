// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "link/PortSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

enum class Command { Help, Version, Ports, Send, Play, Check, Show };

// What the command line asks for, checked: every number in its range, every value a value, the
// files and values counted. Running it needs no further check of the options.
struct Plan {
    Command command = Command::Help;
    // With Help: the command whose help is asked for; Help itself for the program's.
    Command helpFor = Command::Help;

    PortSettings line;
    int answerTimeoutMs = 100;
    int holdMs = 0;
    int stepMs = 1000;
    bool stepGiven = false;
    int repeat = 1;
    bool loop = false;
    std::optional<int> from;
    std::optional<int> to;
    std::optional<OutputValue> finalValue;
    bool verbose = false;
    // Ask the kernel for a higher scheduling class and locked memory (--no-realtime: do not).
    bool realtime = true;
    QString svgOut;

    QList<OutputValue> values; // send
    QStringList files;         // play, check, show
};

// A refusal of the command line, to be shown after "ondavel-cli : ".
struct UsageError {
    QString message;
};

// The arguments after the program's name. `portFromEnvironment` is ONDAVEL_PORT's value, the
// port when no --port is given.
std::variant<Plan, UsageError> parseCommandLine(const QStringList& arguments,
                                                const QString& portFromEnvironment);

// The command's name on the command line ("play").
QString commandName(Command command);
