// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "core/LastBoardValue.h"
#include "link/DevicePath.h"

// The value kept by whichever program last had the board answer on this port. The port is not
// opened: opening a serial port resets some boards, whose outputs would then no longer be the
// value said.
int runState(const Plan& plan) {
    const auto known = loadLastBoardValue(devicePath(plan.line.port));
    return printOut(known ? outputValueText(*known) : QStringLiteral("inconnu")) ? ExitDone
                                                                                 : ExitOutputFailed;
}
