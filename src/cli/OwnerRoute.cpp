// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which way a command that opens the port goes: through the daemon that holds it, so that its
// rules and its play are kept by the one owner of the board, or to the port itself.
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "link/DevicePath.h"

namespace {

// What a command line carries to a daemon's session: the rest are the daemon's own (its line
// settings, its profile) or its session's commands have no words for them.
const QStringList Carried = {
    QStringLiteral("--port"),        QStringLiteral("--via"),    QStringLiteral("--direct"),
    QStringLiteral("--hold"),        QStringLiteral("--on"),     QStringLiteral("--off"),
    QStringLiteral("--step"),        QStringLiteral("--repeat"), QStringLiteral("--json"),
    QStringLiteral("--no-realtime"),
};

bool isLineSetting(const QString& option) {
    for (const OptionUse& use : lineOptions()) {
        if (option == QLatin1String(use.option.name))
            return true;
    }
    return false;
}

std::optional<QString> notCarried(const Plan& plan, const PortOwner& owner) {
    for (const QString& option : plan.given) {
        if (Carried.contains(option))
            continue;
        const QString why = isLineSetting(option) || option == u"--profile"
                                ? QStringLiteral("il garde ses propres réglages de ligne et son "
                                                 "profil")
                                : QStringLiteral("sa session ne le prend pas");
        return QStringLiteral("%1 ne passe pas par le démon « %2 », qui tient le port %3 (%4) : "
                              "retirez-le, ou arrêtez le démon et relancez avec --direct")
            .arg(option, owner.id, owner.port, why);
    }
    return std::nullopt;
}

} // namespace

int runOnItsRoute(const Plan& plan) {
    const Command& command = *plan.command;
    // A dry run opens no port.
    if (!command.runThroughOwner || plan.direct || plan.dryRun)
        return command.run(plan);
    const PortOwners owners;
    std::optional<PortOwner> owner;
    if (!plan.via.isEmpty()) {
        owner = owners.withId(plan.via);
        if (!owner) {
            printError(QStringLiteral("aucun démon « %1 » ne répond ici (%2) : « ondavel-cli "
                                      "ports » dit les ports que tiennent les démons")
                           .arg(plan.via, PortOwners::usualFolders().join(QStringLiteral(", "))));
            return ExitPortUnopened;
        }
        if (plan.given.contains(QStringLiteral("--port")) &&
            devicePath(plan.line.port) != devicePath(owner->port)) {
            printError(QStringLiteral("le démon « %1 » tient le port %2, pas %3 : donnez l'un ou "
                                      "l'autre")
                           .arg(owner->id, owner->port, plan.line.port));
            return ExitUsage;
        }
    } else {
        owner = owners.holding(plan.line.port);
        if (!owner)
            return command.run(plan);
    }
    if (const auto refusal = notCarried(plan, *owner)) {
        printError(*refusal);
        return ExitUsage;
    }
    return command.runThroughOwner(plan, *owner);
}
