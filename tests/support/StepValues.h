// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "StepsOfValues.h"
#include "core/Sequencer.h"
#include "ui/TForm1.h"

#include <QList>

// Puts the steps in the grid as a loaded file would, each given as the value it sends.
inline void setStepValues(TForm1& form, const QList<int>& values) {
    form.Sequencer1->load(stepsOfValues(values));
}
