// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-cli: the board and its sequence files from a terminal and from scripts.
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "core/LocalText.h"
#include "core/Version.h"

#include <QCoreApplication>

#include <csignal>

namespace {

int run(const Plan& plan) {
    switch (plan.action) {
    case Plan::Action::Help:
        writeOut(helpText(plan.command).toUtf8());
        return ExitDone;
    case Plan::Action::Version:
        printOut(QStringLiteral("ondavel-cli " ONDAVEL_VERSION));
        return ExitDone;
    case Plan::Action::Run:
        break;
    }
    return runOnItsRoute(plan);
}

} // namespace

int main(int argc, char** argv) {
    // A reader that went away (a pipe into head) is an error of a write, said and counted,
    // not a silent death that would leave the board's outputs as the last step set them.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // Not app.arguments(): a file name that is not UTF-8 must reach the system as it was given.
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << fromLocalBytes(argv[index]);
    const auto parsed = parseCommandLine(arguments, fromLocalBytes(qgetenv("ONDAVEL_PORT")));
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        printError(usage->message);
        return ExitUsage;
    }
    const int code = run(std::get<Plan>(parsed));
    if (!finishOutput() && code == ExitDone)
        return ExitOutputFailed;
    return code;
}
