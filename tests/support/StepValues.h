// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Sequencer.h"
#include "core/StepTable.h"
#include "ui/TForm1.h"

#include <QList>

#include <vector>

// Puts the steps in the grid as a loaded file would, each given as the value it sends: bit 9
// (Voie 10, column 1) first.
inline void setStepValues(TForm1& form, const QList<int>& values) {
    std::vector<StepTable::Step> steps;
    for (int value : values) {
        StepTable::Step step{};
        for (std::size_t col = 0; col < step.size(); ++col)
            step[col] = (value >> (StepTable::ChannelCount - 1 - col)) & 1;
        steps.push_back(step);
    }
    form.Sequencer1->load(steps);
}
