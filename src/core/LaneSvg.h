// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The steps as a scalable picture of a logic analyser: ten lanes of square waves, Voie 10 at the
// top, one column per step, step numbers on an axis and, when a step duration is given, the time
// in seconds under them. Each lane is one path whose every level change is one vertical segment.
// `title`, the file's name, is the picture's title, any character it holds made safe for XML.
QByteArray laneSvg(const std::vector<StepTable::Step>& steps, std::optional<int> stepMs,
                   const QString& title);
