// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Sequencer.h"

// What the user may use, as one function of the playback's mode and of the port. Every change of
// either goes through it, so that no path can leave a control usable that the state forbids (a
// panel usable while the port is closed, say).
struct ControlLocks {
    bool openPort = false;       // "Ouverture du port"
    bool closePort = false;      // "Fermeture du port"
    bool setUpPort = false;      // "Configuration RS232"
    bool manualPanel = false;    // the manual panel as a whole
    bool sequencerPanel = false; // the sequencer panel as a whole
    // Inside the sequencer panel: "Lecture continue", the paint buttons, "Nouveau pas",
    // "Supprimer le dernier pas", the duration's "Validation", "Ouvrir…" and "Enregistrer…".
    // They keep the mode's locks while the panel is locked with the port. The same holds for
    // the grid's editing commands, and, outside the panel and so with the port closed too, for
    // the table's undo and redo and the file buttons' keys: work made before the board went
    // away can still be taken back and saved.
    bool sequenceEditing = false;
    bool stepByStep = false; // "Lecture pas à pas": it plays the next step of its own mode
};

// `manualPanelGivenBack`: a receive failure has given the manual panel back during a playback.
ControlLocks controlLocksFor(Sequencer::Mode mode, bool portOpen, bool manualPanelGivenBack);
