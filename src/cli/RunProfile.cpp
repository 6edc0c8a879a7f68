// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/RunProfile.h"

#include "cli/SequenceInput.h"
#include "link/SystemErrorText.h"

#include <cerrno>

RunProfile runProfile(const Plan& plan) {
    const ProfileLoad load = loadProgramProfile(plan.profilePath);
    const QString name = QStringLiteral("profil ") +
                         displayName(plan.profilePath.value_or(defaultBoardProfilePath())) +
                         QStringLiteral(" : ");
    switch (load.outcome) {
    case ProfileLoad::Outcome::Loaded:
    case ProfileLoad::Outcome::Absent:
        return {load.profile, {}};
    case ProfileLoad::Outcome::Refused:
        return {{}, name + load.fault->text()};
    case ProfileLoad::Outcome::Unreadable:
        break;
    }
    if (load.systemError == ENOENT)
        return {{}, name + QStringLiteral("fichier introuvable")};
    return {{}, name + QStringLiteral("illisible : ") + systemErrorText(load.systemError)};
}
