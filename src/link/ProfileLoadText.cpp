// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/ProfileLoadText.h"

#include "link/SystemErrorText.h"

#include <cerrno>

// Says in one French line why a profile was not loaded, from the outcome of the load; an empty
// string means there is nothing to refuse.
QString profileLoadRefusal(const ProfileLoad& load, const QString& shownName) {
    const QString name = QStringLiteral("profil ") + shownName + QStringLiteral(" : ");
    switch (load.outcome) {
    case ProfileLoad::Outcome::Loaded:
    case ProfileLoad::Outcome::Absent:
        return {};
    case ProfileLoad::Outcome::Refused:
        // A Refused load must carry its fault, which is read here without a test.
        return name + load.fault->text();
    case ProfileLoad::Outcome::Unreadable:
        break;
    }
    // A missing file gets its own short wording; other errors show the system's text.
    if (load.systemError == ENOENT)
        return name + QStringLiteral("fichier introuvable");
    return name + QStringLiteral("illisible : ") + systemErrorText(load.systemError);
}
