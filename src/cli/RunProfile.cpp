// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/RunProfile.h"

#include "cli/SequenceInput.h"
#include "cli/SystemErrorText.h"

RunProfile runProfile(const Plan& plan) {
    const QString path = plan.profilePath.value_or(defaultBoardProfilePath());
    const ProfileLoad load = loadBoardProfile(path);
    const QString name = QStringLiteral("profil ") + displayName(path) + QStringLiteral(" : ");
    switch (load.outcome) {
    case ProfileLoad::Outcome::Loaded:
        return {load.profile, {}};
    case ProfileLoad::Outcome::Absent:
        // Asked for by name, a missing profile is a mistake; the default one is optional.
        if (plan.profilePath)
            return {{}, name + QStringLiteral("fichier introuvable")};
        return {};
    case ProfileLoad::Outcome::Refused:
        return {{}, name + load.fault->text()};
    case ProfileLoad::Outcome::Unreadable:
        break;
    }
    return {{}, name + QStringLiteral("illisible : ") + systemErrorText(load.systemError)};
}
