// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/BoardFaultText.h"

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
// The board's own words for a lost port, as a sentence of the window's, with its next step.
inline QString portLostBoxText(const QString& port) {
    QString text = portLostText(port);
    text[0] = text[0].toUpper();
    return text + QStringLiteral(", puis cliquez sur « Ouverture du port ».");
}
inline QString sequenceEndText() {
    return QStringLiteral("Fin de séquence !");
}
