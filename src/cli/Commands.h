// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/CommandLine.h"

// Each command, run to its exit code (cli/ExitCode.h); messages go to standard error.
int runPorts();
int runSend(const Plan& plan);
int runPlay(const Plan& plan);
int runCheck(const Plan& plan);
int runShow(const Plan& plan);

// The help of the program (Command::Help) or of one command.
QString helpText(Command command);
