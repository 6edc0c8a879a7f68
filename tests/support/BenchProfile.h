// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

// The bench the window's tests of the profile play on, as its file: two relays of a motor that
// must never be on together, a heater limited to 300 ms, the start value Voie 5 on, the safe
// value all off.
inline const QByteArray guardedBench = "[voies]\n"
                                       "1=Moteur avant\n"
                                       "2=Moteur arrière\n"
                                       "3=Chauffage\n"
                                       "[groupes]\n"
                                       "moteur=1,2\n"
                                       "[securite]\n"
                                       "temps_mort=50\n"
                                       "duree_max_3=300\n"
                                       "depart=010\n"
                                       "repli=000\n";
