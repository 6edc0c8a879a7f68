// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QList>

#include <vector>

// Steps given as the values they send, bit 9 (Voie 10, column 1) first.
inline std::vector<StepTable::Step> stepsOfValues(const QList<int>& values) {
    std::vector<StepTable::Step> steps;
    for (int value : values) {
        StepTable::Step step{};
        for (std::size_t col = 0; col < step.size(); ++col)
            step[col] = (value >> (StepTable::ChannelCount - 1 - col)) & 1;
        steps.push_back(step);
    }
    return steps;
}
