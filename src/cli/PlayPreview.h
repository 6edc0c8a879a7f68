// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/ScheduleText.h"
#include "core/ChannelStates.h"
#include "core/StepTable.h"

#include <optional>
#include <vector>

// The frames a play would send, without a port: one line each on standard output, fields
// separated by tabs: due time in ms from the first frame, the file's step, the pass, the value.
// The final value follows at the end of the last step, step and pass "-". False when standard
// output failed
// (the program's end says why).
bool printPlayPreview(const StepSchedule& schedule, const std::vector<StepTable::Step>& steps,
                      std::optional<OutputValue> finalValue);
