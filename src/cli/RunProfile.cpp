// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/RunProfile.h"

#include "cli/SequenceInput.h"
#include "link/ProfileLoadText.h"

RunProfile runProfile(const Plan& plan) {
    const ProfileLoad load = loadProgramProfile(plan.profilePath);
    const QString refusal =
        profileLoadRefusal(load, displayName(plan.profilePath.value_or(defaultBoardProfilePath())));
    if (!refusal.isEmpty())
        return {{}, refusal};
    return {load.profile, {}};
}
