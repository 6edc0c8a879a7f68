// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What went wrong with the board, as a kind that a program maps to its own reaction (an exit
// code, a status topic) and a French sentence that every program says alike.
struct BoardFault {
    enum class Kind {
        PortUnopened, // the port does not open, or not with these settings
        NoAnswer,     // no answer within the wait
        LateAnswer,   // an answer, but after the wait
        WrongAnswer,  // an answer other than 'U'
        PortLost,     // the device went away, or refused a read or a write
        Refused,      // the board profile's rules do not let the value go out: nothing was sent
    };
    Kind kind;
    QString text;
};
