// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the program's exit status tells a script.
enum ExitCode : int {
    ExitDone = 0,
    ExitUsage = 2,         // a bad option or value
    ExitFileRefused = 3,   // a sequence file the window would refuse too
    ExitPortUnopened = 4,  // the port cannot be opened (or not with these settings)
    ExitNoAnswer = 5,      // the board did not answer a frame in time
    ExitWrongAnswer = 6,   // the board answered something other than 'U'
    ExitPortLost = 7,      // the port went away during the run
    ExitInterrupted = 128, // plus the signal's number: 130 for SIGINT, 143 for SIGTERM
};
