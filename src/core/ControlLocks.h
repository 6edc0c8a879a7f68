// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Sequencer.h"

// What the locks follow: the playback's mode, the port, and what the user has done.
struct LockState {
    Sequencer::Mode mode = Sequencer::Mode::Idle;
    bool portOpen = false;
    // A receive failure has given the manual panel back during a playback.
    bool manualPanelGivenBack = false;
    // "Commande différée" is the send option: the commands wait for "Validation".
    bool deferredCommand = true;
    // The table's history, the grid's selection (of steps that exist) and the clipboard.
    bool canUndo = false;
    bool canRedo = false;
    bool stepsSelected = false;
    bool clipboardHoldsText = false;
    // A continuous play has ended since start-up, and its record is kept.
    bool playRecorded = false;
};

// What the user may use, as one function of the state. Every change of the state goes through
// it, so that no path can leave a control usable that the state forbids (a panel usable while the
// port is closed, say).
struct ControlLocks {
    bool openPort = false;          // "Ouverture du port"
    bool closePort = false;         // "Fermeture du port"
    bool setUpPort = false;         // "Configuration RS232"
    bool manualPanel = false;       // the manual panel as a whole
    bool commandValidation = false; // the manual panel's "Validation"
    bool sequencerPanel = false;    // the sequencer panel as a whole
    // Inside the sequencer panel: "Lecture continue", the paint buttons, "Nouveau pas",
    // "Supprimer le dernier pas", the duration's "Validation", "Ouvrir…" and "Enregistrer…", and
    // the grid menu's other ways to start a continuous play (a loop, from a step).
    // They keep the mode's locks while the panel is locked with the port.
    bool sequenceEditing = false;
    bool stepByStep = false; // "Lecture pas à pas": it plays the next step of its own mode
    // The grid's editing commands, and, outside the panel and so with the port closed too, the
    // table's undo and redo and the file buttons' keys: work made before the board went away can
    // still be taken back and saved. The file keys work whenever no play runs, whatever ended
    // the last one (a fault, the port closed or lost during it).
    bool undo = false;
    bool redo = false;
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool insertStep = false; // at the limit the key still answers, with the reason
    bool deleteSteps = false;
    bool openFile = false;
    bool saveFile = false;
    // "Exporter…": the table as it stands, like saving it.
    bool exportFile = false;
    // "Relevé de la dernière lecture": not while a play runs, whose record is being taken.
    bool playRecord = false;
};

ControlLocks controlLocksFor(const LockState& state);
