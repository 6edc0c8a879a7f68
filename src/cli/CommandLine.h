// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/PlayRequest.h"
#include "link/PortSettings.h"
#include "session/StepLength.h" // stepTooShort, which the options check too

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

struct Command; // cli/CommandTable.h

// What the command line asks for, checked: every number in its range, every value a value, the
// files and values counted. Running it needs no further check of the options. A play's options
// are those of every play (PlayRequest); --step is show's and check's too, and --final the
// session's end value.
struct Plan : PlayRequest {
    enum class Action { Run, Help, Version };
    Action action = Action::Help;
    // The command to run; with Help, the command whose help is asked for (none: the program's).
    const Command* command = nullptr;

    PortSettings line;
    // --via: the daemon, by its id, that the command goes through.
    QString via;
    // --direct: the port itself, never through the daemon that holds it.
    bool direct = false;
    // The options given, by their long names, in the order given.
    QStringList given;
    int answerTimeoutMs = 100;
    int holdMs = 0;
    bool stepGiven = false;
    bool verbose = false;
    // play: the frames printed, not sent; no port is needed.
    bool dryRun = false;
    // Ask the kernel for a higher scheduling class and locked memory (--no-realtime: do not).
    bool realtime = true;
    QString svgOut;
    // show: the planned timeline as a Value Change Dump.
    QString vcdOut;
    // play: the run's figures at its end (with --record too).
    bool stats = false;
    // The board profile given by --profile; without it, the user's own if there is one.
    std::optional<QString> profilePath;
    // show: the lanes' width in columns; 0: the terminal's, or COLUMNS, or 80.
    int width = 0;
    // session: each answer as one JSON object.
    bool json = false;

    QList<OutputValue> values; // send
    // send --on, --off: channels by number or name, resolved once the profile is read.
    QStringList onChannels;
    QStringList offChannels;
    QStringList files; // play, check, show
};

// A refusal of the command line, to be shown after "ondavel-cli : ".
struct UsageError {
    QString message;
};

// The arguments after the program's name. `portFromEnvironment` is ONDAVEL_PORT's value, the
// port when no --port is given.
std::variant<Plan, UsageError> parseCommandLine(const QStringList& arguments,
                                                const QString& portFromEnvironment);
