// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-cli: the board and its sequence files from a terminal and from scripts.
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "core/Version.h"

#include <QCoreApplication>

#include <csignal>

namespace {

int run(const Plan& plan) {
    switch (plan.command) {
    case Command::Help:
        writeOut(helpText(plan.helpFor).toUtf8());
        return ExitDone;
    case Command::Version:
        printOut(QStringLiteral("ondavel-cli " ONDAVEL_VERSION));
        return ExitDone;
    case Command::Ports:
        return runPorts();
    case Command::Send:
        return runSend(plan);
    case Command::Play:
        return runPlay(plan);
    case Command::Check:
        return runCheck(plan);
    case Command::Show:
        return runShow(plan);
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    // A reader that went away (a pipe into head) is an error of a write, said and counted,
    // not a silent death that would leave the board's outputs as the last step set them.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const auto parsed =
        parseCommandLine(app.arguments().mid(1), qEnvironmentVariable("ONDAVEL_PORT"));
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        printError(usage->message);
        return ExitUsage;
    }
    const int code = run(std::get<Plan>(parsed));
    if (!finishOutput() && code == ExitDone)
        return ExitOutputFailed;
    return code;
}
