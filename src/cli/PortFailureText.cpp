// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/PortFailureText.h"

#include "link/LineTiming.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace {

// Turns the link's error text into advice for the user. The system's error number is picked out of
// the text by a pattern, 0 standing for none found. A refusal of the line settings is recognised
// first, by the start of the text; then the number chooses the advice, and what matches no case
// gets a general sentence with the cause in it.
int systemCode(const QString& linkError) {
    static const QRegularExpression code(QStringLiteral("\\(win error code: (\\d+)\\)"));
    const auto match = code.match(linkError);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

QString openFailureText(const PortSettings& settings, const QString& linkError) {
    const QString& port = settings.port;
    const int code = systemCode(linkError);
    // Tested before the number: a settings refusal that carried EIO would otherwise be told that
    // no port answers.
    if (linkError.startsWith(u"SetCommState")) {
        return QStringLiteral("le port %1 refuse les réglages %2 : essayez une autre vitesse "
                              "ou un autre format (--baud, --data-bits, --parity, --stop-bits, "
                              "--flow)")
            .arg(port, lineSettingsText(settings));
    }
    switch (code) {
    case ENOENT:
        return QStringLiteral("le port %1 n'existe pas : vérifiez le nom, ou branchez "
                              "l'adaptateur ; « ondavel-cli ports » liste les ports série")
            .arg(port);
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé au port %1 : ajoutez votre compte au groupe dialout "
                              "(sudo adduser $USER dialout), puis fermez la session et "
                              "reconnectez-vous")
            .arg(port);
    case EBUSY:
        // Only the last part of the path goes into the lock's name: /dev/ttyUSB0 gives
        // LCK..ttyUSB0.
        return QStringLiteral("le port %1 est occupé par un autre programme : fermez-le, ou "
                              "supprimez le verrou /run/lock/LCK..%2 si son programme n'existe "
                              "plus")
            .arg(port, QFileInfo(port).fileName());
    case EIO:
    case ENXIO:
    case ENODEV:
        return QStringLiteral("aucun port ne répond derrière %1 : choisissez le port où la carte "
                              "est branchée ; « ondavel-cli ports » liste les ports série")
            .arg(port);
    default:
        break;
    }
    // Without a number the link's whole text stands in for the cause, so nothing is lost;
    // strerror() answers in the locale's encoding, hence fromLocal8Bit().
    return QStringLiteral("impossible d'ouvrir le port %1 (%2) : vérifiez le port et ses "
                          "réglages")
        .arg(port, code > 0 ? QString::fromLocal8Bit(std::strerror(code)) : linkError);
}
