// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/PortFailureText.h"

#include "link/DevicePath.h"
#include "link/LineTiming.h"
#include "link/PortErrorText.h"
#include "link/SystemErrorText.h"

#include <cerrno>

// Builds the French advice for a port that did not open. The kind of the error is looked at first,
// then its errno, and each recognised case returns its own sentence. What matches nothing reaches
// the general sentence at the end, which carries the system's text or else that of portErrorText.
QString openFailureText(const PortSettings& settings, const AppError& error) {
    const QString& port = settings.port;
    const int code = error.systemError();
    // Tested before the errno, so that refused settings get this advice whatever number came with
    // them.
    if (error.kind() == AppError::Kind::LineSettingsRefused) {
        return QStringLiteral("le port %1 refuse les réglages %2 : essayez une autre vitesse "
                              "ou un autre format (--baud, --data-bits, --parity, --stop-bits, "
                              "--flow)")
            .arg(port, lineSettingsText(settings));
    }
    switch (code) {
    case ENOENT:
        // A bare name is looked up under /dev: the message names the path that was missing.
        return QStringLiteral("le port %1 n'existe pas%2 : vérifiez le nom, ou branchez "
                              "l'adaptateur ; « ondavel-cli ports » liste les ports série")
            .arg(port, port.contains(u'/')
                           ? QString()
                           : QStringLiteral(" (%1 introuvable)").arg(devicePath(port)));
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé au port %1 : ajoutez votre compte au groupe dialout "
                              "(sudo adduser $USER dialout), puis fermez la session et "
                              "reconnectez-vous")
            .arg(port);
    case EBUSY: {
        // The lock is looked up by the device's path, not by the name the user gave, which may be
        // a bare one.
        const QString device = devicePath(port);
        const QString lock = heldLockFile(device);
        // The path is added only when it differs from the name given, so a full path is not said
        // twice.
        const QString name = device == port ? port : QStringLiteral("%1 (%2)").arg(port, device);
        // Without a lock file to name, the message leaves out the advice to delete one.
        if (lock.isEmpty())
            return QStringLiteral("le port %1 est occupé par un autre programme : fermez-le")
                .arg(name);
        return QStringLiteral("le port %1 est occupé par un autre programme : fermez-le, ou "
                              "supprimez le verrou %2 si son programme n'existe plus")
            .arg(name, lock);
    }
    case EIO:
    case ENXIO:
    case ENODEV:
        return QStringLiteral("aucun port ne répond derrière %1 : choisissez le port où la carte "
                              "est branchée ; « ondavel-cli ports » liste les ports série")
            .arg(port);
    default:
        break;
    }
    // Only a positive code has a system text to show; with zero or less, portErrorText at least
    // says which operation failed.
    return QStringLiteral("impossible d'ouvrir le port %1 (%2) : vérifiez le port et ses "
                          "réglages")
        .arg(port, code > 0 ? systemErrorText(code) : portErrorText(error));
}
