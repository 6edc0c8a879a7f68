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

// The options that set the line to the board, taken alike by ondavel-cli and ondavel-mqtt:
// "baud", "data-bits", "parity", "stop-bits", "flow" and "answer-timeout" (the name without
// its dashes), with the same limits and the same messages.

bool isLineOption(QStringView name);

// Sets what option `name` sets from `value`; an error text otherwise, which names the option
// as `origin` says where it came from ("--baud", "board.conf:3 (baud)").
std::optional<QString> setLineOption(QStringView name, const QString& value, const QString& origin,
                                     PortSettings& line, int& answerTimeoutMs);

// The words the option's value is chosen from, as they are written; empty for a number.
QStringList lineOptionChoices(QStringView name);

// What no single option can check: the stop bits against the word's size.
std::optional<QString> lineSettingsConflict(const PortSettings& line);
