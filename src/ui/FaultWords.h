// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The words the window tells the board's faults in, its boxes and its journal alike.
inline QString answerMissingText() {
    return QStringLiteral("Pas de signal de réception !");
}
inline QString transmissionErrorText() {
    return QStringLiteral("Erreur de transmission !");
}
inline QString receptionErrorText() {
    return QStringLiteral("Erreur de réception !");
}
inline QString portLostText(const QString& port) {
    return QStringLiteral("Liaison perdue avec la carte : le port %1 a été fermé.\n"
                          "Vérifiez le câble ou l'adaptateur, puis cliquez sur "
                          "« Ouverture du port ».")
        .arg(port);
}
inline QString sequenceEndText() {
    return QStringLiteral("Fin de séquence !");
}
