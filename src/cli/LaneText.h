// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QStringList>

#include <vector>

// The columns of the lanes' names ("Voie 10 ") before the steps of each line.
inline constexpr int LaneLabelWidth = 8;

// The steps as ten lanes of a logic analyser, Voie 10 at the top as in the grid: one column per
// step, high and low as Unicode blocks, cut into blocks whose lines, names included, fit `width`
// columns, each under a ruler of step numbers.
QStringList laneText(const std::vector<StepTable::Step>& steps, int width);
