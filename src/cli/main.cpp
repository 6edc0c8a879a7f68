// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-cli: the board and its sequence files from a terminal and from scripts.
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "core/Version.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto parsed =
        parseCommandLine(app.arguments().mid(1), qEnvironmentVariable("ONDAVEL_PORT"));
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        printError(usage->message);
        return ExitUsage;
    }
    const Plan& plan = std::get<Plan>(parsed);
    switch (plan.action) {
    case Plan::Action::Help:
        std::fputs(helpText(plan.command).toUtf8().constData(), stdout);
        return ExitDone;
    case Plan::Action::Version:
        printOut(QStringLiteral("ondavel-cli " ONDAVEL_VERSION));
        return ExitDone;
    case Plan::Action::Run:
        break;
    }
    return plan.command->run(plan);
}
