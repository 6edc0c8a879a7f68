// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/StepTable.h"

#include <QStringList>

#include <vector>

// The columns of the lanes' names ("Voie 10 ") before the steps of each line.
inline constexpr int LaneLabelWidth = 8;

// The steps as ten lanes of a logic analyser, Voie 10 at the top as in the grid: one column per
// step, high and low as Unicode blocks, cut into blocks whose lines, names included, fit `width`
// columns, each under a ruler of step numbers. Lanes are labelled as the profile names their
// channels ("Voie 3 (Chauffage)"), the names' column as wide as the longest.
QStringList laneText(const std::vector<StepTable::Step>& steps, int width,
                     const BoardProfile& profile = {});
// The columns of the lanes' names under `profile`: LaneLabelWidth, or more for long names.
int laneLabelWidth(const BoardProfile& profile);
