// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/SystemErrorText.h"

#include <cerrno>
#include <cstring>

// Chooses a fixed French phrase by errno value in one switch and keeps no state; a code without a
// case falls out of the switch and gets the C library's own message, so the caller has something
// to show either way.
QString systemErrorText(int code) {
    switch (code) {
    case ENOENT:
        return QStringLiteral("fichier ou dossier introuvable");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case ENOTTY:
        return QStringLiteral("ce n'est pas un terminal ni un port série");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission refusée");
    case EBUSY:
        return QStringLiteral("périphérique occupé");
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    // Kept apart from ENOSPC: with a quota exceeded the disk itself may still have room.
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
    case EROFS:
        return QStringLiteral("système de fichiers en lecture seule");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    case EPIPE:
        return QStringLiteral("le programme qui lisait la sortie s'est arrêté");
    // Either code can come from a device node that exists with no device behind it, so both share
    // one phrase.
    case ENXIO:
    case ENODEV:
        return QStringLiteral("aucun périphérique derrière ce nom");
    case ENAMETOOLONG:
        return QStringLiteral("nom trop long");
    case ECONNREFUSED:
        return QStringLiteral("connexion refusée");
    case ECONNRESET:
        return QStringLiteral("connexion coupée par l'autre bout");
    case ETIMEDOUT:
        return QStringLiteral("délai dépassé");
    case EHOSTUNREACH:
        return QStringLiteral("hôte injoignable");
    case ENETUNREACH:
        return QStringLiteral("réseau injoignable");
    default:
        break;
    }
    // strerror() answers in the locale's encoding, hence fromLocal8Bit(); the QString takes its
    // own copy, since a later strerror() may overwrite the buffer.
    return QString::fromLocal8Bit(std::strerror(code));
}
