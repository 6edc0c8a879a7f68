// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// Asks "Voulez-vous vraiment quitter l'application ?"; true only for "OK".
// "Annuler", Escape and the box's own close button all answer no.
bool confirmQuit(QWidget* parent);
