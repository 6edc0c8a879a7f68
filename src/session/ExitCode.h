// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the program's exit status tells a script.
enum ExitCode : int {
    ExitDone = 0,
    ExitOutputFailed = 1,  // standard output (or the error output of a play) could not be written
    ExitUsage = 2,         // a bad option or value
    ExitFileRefused = 3,   // a sequence file the window would refuse too, or one or a value the
                           // board profile's rules refuse
    ExitPortUnopened = 4,  // the port cannot be opened (or not with these settings)
    ExitNoAnswer = 5,      // the board did not answer a frame in time
    ExitWrongAnswer = 6,   // the board answered something other than 'U'
    ExitPortLost = 7,      // the port went away during the run
    ExitInterrupted = 128, // plus the signal's number: 129 SIGHUP, 130 SIGINT, 143 SIGTERM
};
