// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/CommandLine.h"
#include "cli/PortOwners.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

// The commands of ondavel-cli, each described once: the parser, the help and main() read them
// from here, and a test holds the completion file and the man page to them.

// An option and what it sets in the plan.
struct Option {
    const char* name;      // "--port"
    char shortName;        // 'p', or 0
    const char* valueName; // "CHEMIN" in the help; nullptr for a flag, which takes no value
    // Sets what the option sets from its value (empty for a flag); an error text when the value
    // is refused.
    std::optional<QString> (*set)(Plan& plan, const QString& value);
    // The words its value is one of, matched as written; nullptr for a free value.
    QStringList (*choices)() = nullptr;
};

// An option as a command lists it in its help.
struct OptionUse {
    const Option& option;
    // The help line's text; nullptr when the command's own text says what the option does.
    const char* help;
    // The help line's left side, when one line tells of two options.
    const char* label = nullptr;
};

// What follows the options.
enum class Operands {
    None,
    Values,  // at least one value
    OneFile, // exactly one sequence file
    Files,   // at least one sequence file
};

struct Command {
    const char* name;
    const char* operandsText; // "VALEUR...", beside the name in the program's help
    const char* summary;      // its line in the program's help
    Operands operands;
    // It opens the port: it takes the line settings' options and needs a port.
    bool opensPort;
    std::span<const OptionUse> options;
    // Its help: usage and what it does; the help lines of its options follow.
    const char* help;
    // Runs it to its exit code (cli/ExitCode.h).
    int (*run)(const Plan& plan);
    // Runs it through the daemon that holds the port; none when it never goes through one.
    int (*runThroughOwner)(const Plan& plan, const PortOwner& owner) = nullptr;
};

// Every command, in the order of the program's help.
std::span<const Command> commands();
// The options of the line settings, taken by each command that opens the port.
std::span<const OptionUse> lineOptions();

const Command* commandNamed(QStringView name);
// The option a command takes under this name, "--port".
const Option* optionOf(const Command& command, QStringView name);
// Any command's option of this short name, "-p".
const Option* optionOfShortName(QStringView name);
