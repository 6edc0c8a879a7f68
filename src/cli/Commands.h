// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/CommandLine.h"

// Each command, run to its exit code (cli/ExitCode.h); messages go to standard error. The
// command table (cli/CommandTable.cpp) names them.
int runPorts(const Plan& plan);
int runSend(const Plan& plan);
int runPlay(const Plan& plan);
int runSession(const Plan& plan);
int runCheck(const Plan& plan);
int runShow(const Plan& plan);

// The help of the program (no command) or of one command.
QString helpText(const Command* command);
