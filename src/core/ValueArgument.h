// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/StepTable.h"

#include <QStringView>

#include <optional>

// A value typed on the command line: one to three hexadecimal digits up to 3FF (either case, an
// optional "0x"), or exactly ten binary digits, Voie 10 first, as a line of a sequence file.
// Three digits are always hexadecimal: "101" is 0x101.
std::optional<OutputValue> parseValueArgument(QStringView text);

// The value of a step of a sequence file (Voie 10 first).
OutputValue valueOfStep(const StepTable::Step& step);
