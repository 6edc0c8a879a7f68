// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/FaultCode.h"

#include "session/ExitCode.h"

int exitCodeOf(BoardFault::Kind kind) {
    switch (kind) {
    case BoardFault::Kind::NoAnswer:
    // An answer that came too late counts as none in time: both give 5.
    case BoardFault::Kind::LateAnswer:
        return ExitNoAnswer;
    case BoardFault::Kind::WrongAnswer:
        return ExitWrongAnswer;
    case BoardFault::Kind::PortUnopened:
        return ExitPortUnopened;
    case BoardFault::Kind::Refused:
        return ExitFileRefused;
    case BoardFault::Kind::PortLost:
        break;
    }
    // Reached by PortLost, and by a value outside the enumerators, so a code is returned in every
    // case.
    return ExitPortLost;
}
