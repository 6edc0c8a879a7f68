// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ControlLocks.h"

ControlLocks controlLocksFor(Sequencer::Mode mode, bool portOpen, bool manualPanelGivenBack) {
    using Mode = Sequencer::Mode;
    const bool idle = mode == Mode::Idle;
    ControlLocks locks;
    locks.openPort = !portOpen;
    locks.closePort = portOpen;
    locks.setUpPort = !portOpen;
    locks.manualPanel = portOpen && (idle || manualPanelGivenBack);
    locks.sequencerPanel = portOpen;
    locks.sequenceEditing = idle;
    locks.stepByStep = idle || mode == Mode::StepByStep;
    return locks;
}
