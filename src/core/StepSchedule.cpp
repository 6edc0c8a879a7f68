// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/StepSchedule.h"

using namespace std::chrono;

// Fixes a play's step range, passes and step duration once, and derives its frame total from them.
StepSchedule::StepSchedule(int firstStep, int lastStep, int passes, milliseconds step)
    : firstStep_(firstStep), lastStep_(lastStep), passes_(passes), step_(step) {}

qint64 StepSchedule::frameCount() const {
    // Widened before multiplying: 1024 steps times 3000000 passes would overflow a 32-bit int.
    return endless() ? -1 : qint64(stepsPerPass()) * passes_;
}
