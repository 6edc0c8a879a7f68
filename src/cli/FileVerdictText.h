// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/SequenceInput.h"

#include <QString>

// What the window's reader made of a file, in words for `check`, `play` and `show`; the
// content's refusal is worded in core (SequenceRefusalText.h), which ondavel-mqtt shares.

// Where and why it was refused, with the window's error number:
// "ligne 3, colonne 5 : « 2 » n'est ni 0 ni 1 (Erreur 28)". The cause is named where the window
// would only say which of its rules broke: a missing or unreadable file, a byte-order mark,
// lines ended by a line feed alone.
QString refusalText(const SequenceInput& input);

// "10 pas, 10 s à 1000 ms le pas".
QString acceptanceText(int steps, int stepMs);
