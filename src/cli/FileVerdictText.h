// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/SequenceFile.h"

#include <QString>

// What the window's reader made of a file, in words for `check`, `play` and `show`.

// Where and why it was refused, with the window's error number:
// "ligne 3, colonne 5 : « 2 » n'est ni 0 ni 1 (Erreur 28)". Looks at the file again to tell a
// missing, unreadable or ill-sized file apart, which the reader counts as one refusal.
QString refusalText(const QString& path, const SequenceFile::ReadResult& result);

// "10 pas, 10 s à 1000 ms le pas".
QString acceptanceText(int steps, int stepMs);
