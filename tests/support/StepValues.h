// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FormUnderTest.h"
#include "StepsOfValues.h"
#include "core/Sequencer.h"

#include <QList>

// Puts the steps in the grid as a loaded file would, each given as the value it sends.
inline void setStepValues(FormUnderTest& form, const QList<int>& values) {
    form.Sequencer1->load(stepsOfValues(values));
}
