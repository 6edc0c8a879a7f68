// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/BoardLine.h"

// Passes on only real changes: the line's state is asked of the subclass through Connected(), the
// lights' states are kept here.
void BoardLine::setConnected(bool open) {
    if (open == Connected()) {
        return;
    }
    if (open) {
        // The parameter hides the method, hence this->.
        this->open();
    } else {
        close();
    }
}

void BoardLine::setConnLight(bool lit) {
    if (connLit_ != lit) {
        // Stored before emitting, so a slot setting the same state again causes no second signal.
        connLit_ = lit;
        emit connLightChanged(lit);
    }
}

void BoardLine::setTxLight(bool lit) {
    if (txLit_ != lit) {
        txLit_ = lit;
        emit txLightChanged(lit);
    }
}

void BoardLine::setRxLight(bool lit) {
    if (rxLit_ != lit) {
        rxLit_ = lit;
        emit rxLightChanged(lit);
    }
}
