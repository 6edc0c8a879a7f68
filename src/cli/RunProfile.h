// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/CommandLine.h"
#include "core/BoardProfile.h"

#include <QString>

// The board profile a run follows (loadProgramProfile: --profile, or else the user's own), or
// why the run stops, to be shown after "ondavel-cli : ": the profile is refused, or the run's
// --final breaks its rules.
struct RunProfile {
    BoardProfile profile;
    QString refusal;
};
RunProfile runProfile(const Plan& plan);
