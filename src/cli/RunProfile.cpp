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
    // The run's end value is held to the rules before anything starts: refused only at the end,
    // it would leave the board as the run left it.
    if (const QString refused = plan.finalRefusal(load.profile); !refused.isEmpty())
        return {{},
                QStringLiteral("--final %1 : %2").arg(outputValueText(*plan.finalValue), refused)};
    return {load.profile, {}};
}
