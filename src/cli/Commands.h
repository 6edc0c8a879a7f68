// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/CommandLine.h"
#include "cli/PortOwners.h"

// Each command, run to its exit code (cli/ExitCode.h); messages go to standard error. The
// command table (cli/CommandTable.cpp) names them.
int runPorts(const Plan& plan);
int runSend(const Plan& plan);
int runPlay(const Plan& plan);
int runSession(const Plan& plan);
int runState(const Plan& plan);
int runCheck(const Plan& plan);
int runShow(const Plan& plan);

// The same through the daemon that holds the port (cli/PortOwners.h), its replies said as the
// direct command says the same faults, with the same exit codes.
int runSendThrough(const Plan& plan, const PortOwner& owner);
int runPlayThrough(const Plan& plan, const PortOwner& owner);
int runSessionThrough(const Plan& plan, const PortOwner& owner);
int runStateThrough(const Plan& plan, const PortOwner& owner);

// Runs the plan's command, through the daemon that holds its port when there is one (or the one
// of --via), on the port itself otherwise.
int runOnItsRoute(const Plan& plan);

// The help of the program (no command) or of one command.
QString helpText(const Command* command);
