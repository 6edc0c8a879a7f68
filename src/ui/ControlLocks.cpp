// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ControlLocks.h"

#include "link/BoardLink.h"
#include "ui/TForm1.h"

#include <QGroupBox>
#include <QPushButton>

// Decides which controls can be used from the sequencer's mode, the port and whether the manual
// panel was given back. The decision touches no widget; applyControlLocks feeds it the form's
// current state and copies the result to the controls. It has to run again whenever one of those
// three changes.
ControlLocks controlLocksFor(Sequencer::Mode mode, bool portOpen, bool manualPanelGivenBack) {
    using Mode = Sequencer::Mode;
    const bool idle = mode == Mode::Idle;
    ControlLocks locks;
    locks.openPort = !portOpen;
    locks.closePort = portOpen;
    locks.setUpPort = !portOpen;
    // A closed port locks the panel in any mode; with the port open, a mode other than Idle locks
    // it unless it was given back.
    locks.manualPanel = portOpen && (idle || manualPanelGivenBack);
    locks.sequencerPanel = portOpen;
    locks.sequenceEditing = idle;
    // Stays usable in StepByStep, where sequence editing is locked.
    locks.stepByStep = idle || mode == Mode::StepByStep;
    return locks;
}

void TForm1::applyControlLocks() {
    const ControlLocks locks =
        controlLocksFor(Sequencer1->mode(), BoardLink1->isConnected(), manualPanelGivenBack_);
    Button1->setEnabled(locks.openPort);
    Button2->setEnabled(locks.closePort);
    Button9->setEnabled(locks.setUpPort);
    GroupBoxCommande10voies->setEnabled(locks.manualPanel);
    GroupBoxSequenceur->setEnabled(locks.sequencerPanel);
    for (QWidget* control :
         {ButtonLecture, ButtonChoix0, ButtonChoix1, ButtonNouveauPas, ButtonSupprimerpas,
          ButtonValidationDuree, ButtonOuvrir, ButtonEnregistrer})
        control->setEnabled(locks.sequenceEditing);
    Buttonpasapas->setEnabled(locks.stepByStep);
}
