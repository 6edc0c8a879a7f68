// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/CommandLine.h"
#include "core/BoardProfile.h"

#include <QString>

// The board profile a run follows: the file --profile names, or else the user's own at its
// default place, where none at all is the profile that changes nothing. A profile that does
// not read stops the run (`refusal`, to be shown after "ondavel-cli : "): running without the
// rules the user believes in would be worse than not running.
struct RunProfile {
    BoardProfile profile;
    QString refusal;
};
RunProfile runProfile(const Plan& plan);
