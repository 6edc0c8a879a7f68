// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/WholeNumberOption.h"
#include "link/PortSettings.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

// The options every program takes alike, with the same names, limits and messages: those that
// set the line to the board (ondavel-cli's commands that open the port, ondavel-mqtt) and a
// play's --step and --repeat (ondavel-cli's play and the session's play).
struct SharedOption {
    const char* name;      // "--baud"
    char shortName;        // 'p', or 0
    const char* valueName; // "N" in the help
    // Its help line's text, where every program says the same; nullptr where each command
    // says it its own way.
    const char* help = nullptr;
};

namespace SharedOptions {
inline constexpr SharedOption Port{"--port", 'p', "CHEMIN",
                                   "le port série (sinon la variable ONDAVEL_PORT)"};
inline constexpr SharedOption Baud{"--baud", 0, "N", "vitesse en bauds (9600)"};
inline constexpr SharedOption DataBits{"--data-bits", 0, "N", "5, 6, 7 ou 8 (8)"};
inline constexpr SharedOption Parity{"--parity", 0, "P", "none, odd, even, mark ou space (none)"};
inline constexpr SharedOption StopBits{"--stop-bits", 0, "N", "1, 1.5 ou 2 (1)"};
inline constexpr SharedOption Flow{"--flow", 0, "F", "none, hardware ou software (none)"};
inline constexpr SharedOption AnswerTimeout{"--answer-timeout", 0, "MS",
                                            "attente de la réponse 'U' à chaque trame (100)"};
// A play's: PlayRequest::setStep and setRepeat read their values.
inline constexpr SharedOption Step{"--step", 0, "MS"};
inline constexpr SharedOption Repeat{"--repeat", 0, "N"};
} // namespace SharedOptions

// The line's options, in the order of every help.
std::span<const SharedOption* const> lineOptionTable();
// Their help lines: each option's name and value, then its text from column `column`.
QString lineOptionsHelp(int column);

// Whether `name`, without its dashes, is an option of the line that setLineOption() sets (every
// one but the port, which each program takes its own way).
bool isLineOption(QStringView name);

// Sets what option `name` sets from `value`; an error text otherwise, which names the option
// as `origin` says where it came from ("--baud", "board.conf:3 (baud)").
std::optional<QString> setLineOption(QStringView name, const QString& value, const QString& origin,
                                     PortSettings& line, int& answerTimeoutMs);

// The words the option's value is chosen from, as they are written; empty for a number.
QStringList lineOptionChoices(QStringView name);

// What no single option can check: the stop bits against the word's size.
std::optional<QString> lineSettingsConflict(const PortSettings& line);
