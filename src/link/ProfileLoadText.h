// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"

#include <QString>

// Why a program does not run with the profile it was given, in French after the program's own
// lead: "profil /x/p.ini : ligne 7 : la voie 11 n'existe pas (1 à 10)"; empty when the profile
// was loaded or there is none. `shownName` is the file as the user named it.
QString profileLoadRefusal(const ProfileLoad& load, const QString& shownName);
