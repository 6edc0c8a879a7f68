// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ControlLocks.h"

namespace {

// Works out which controls are usable from a snapshot of the program's state. A table gives each
// listed control one condition on the port, one on the playback and one of its own; an `allows`
// overload judges each kind, and `controlLocksFor` joins the three answers. Nothing is kept
// between calls, so the result depends on the given state alone.
enum class Port { Either, Open, Closed };
enum class Playback { Any, Idle, IdleOrStepByStep, IdleOrGivenBack, NoneRunning };
enum class Needs { Nothing, Deferred, Undo, Redo, Selection, ClipboardText, PlayRecorded };

// A control is usable when the port, the playback and its own need all allow it.
struct Rule {
    // Points to the flag this row decides, so that one loop can fill them all.
    bool ControlLocks::*usable;
    Port port;
    Playback playback;
    Needs needs;
};

// Each flag has a single row, as a later one would overwrite the earlier result. A flag without a
// row keeps the value `ControlLocks` starts with.
constexpr Rule rules[] = {
    {&ControlLocks::openPort, Port::Closed, Playback::Any, Needs::Nothing},
    {&ControlLocks::closePort, Port::Open, Playback::Any, Needs::Nothing},
    {&ControlLocks::setUpPort, Port::Closed, Playback::Any, Needs::Nothing},
    {&ControlLocks::manualPanel, Port::Open, Playback::IdleOrGivenBack, Needs::Nothing},
    {&ControlLocks::commandValidation, Port::Either, Playback::Any, Needs::Deferred},
    {&ControlLocks::sequencerPanel, Port::Open, Playback::Any, Needs::Nothing},
    {&ControlLocks::sequenceEditing, Port::Either, Playback::Idle, Needs::Nothing},
    {&ControlLocks::stepByStep, Port::Either, Playback::IdleOrStepByStep, Needs::Nothing},
    {&ControlLocks::undo, Port::Either, Playback::Idle, Needs::Undo},
    {&ControlLocks::redo, Port::Either, Playback::Idle, Needs::Redo},
    {&ControlLocks::cut, Port::Either, Playback::Idle, Needs::Selection},
    {&ControlLocks::copy, Port::Either, Playback::Idle, Needs::Selection},
    {&ControlLocks::paste, Port::Either, Playback::Idle, Needs::ClipboardText},
    {&ControlLocks::insertStep, Port::Either, Playback::Idle, Needs::Nothing},
    {&ControlLocks::deleteSteps, Port::Either, Playback::Idle, Needs::Selection},
    {&ControlLocks::openFile, Port::Either, Playback::NoneRunning, Needs::Nothing},
    {&ControlLocks::saveFile, Port::Either, Playback::NoneRunning, Needs::Nothing},
    {&ControlLocks::exportFile, Port::Either, Playback::NoneRunning, Needs::Nothing},
    {&ControlLocks::playRecord, Port::Either, Playback::NoneRunning, Needs::PlayRecorded},
};

// The type of the condition picks the overload, so a row's three fields are all tested by the same
// call.
bool allows(Port port, const LockState& state) {
    switch (port) {
    case Port::Either:
        return true;
    case Port::Open:
        return state.portOpen;
    case Port::Closed:
        return !state.portOpen;
    }
    // Reached only by a value outside the enumerators, which then locks the control.
    return false;
}

bool allows(Playback playback, const LockState& state) {
    using Mode = Sequencer::Mode;
    const bool idle = state.mode == Mode::Idle;
    switch (playback) {
    case Playback::Any:
        return true;
    case Playback::Idle:
        return idle;
    case Playback::IdleOrStepByStep:
        return idle || state.mode == Mode::StepByStep;
    // During a run the manual panel is usable only once it has been given back; the rule's port
    // condition still applies, so a closed port locks it even when idle.
    case Playback::IdleOrGivenBack:
        return idle || state.manualPanelGivenBack;
    case Playback::NoneRunning:
        // A halted play waits for "Arrêt" and plays no further; step by step plays no further
        // once the port has closed under it.
        return idle || state.mode == Mode::Halted ||
               (state.mode == Mode::StepByStep && !state.portOpen);
    }
    return false;
}

// Each need reads one flag of the state, whatever the port and the playback are doing.
bool allows(Needs needs, const LockState& state) {
    switch (needs) {
    case Needs::Nothing:
        return true;
    case Needs::Deferred:
        return state.deferredCommand;
    case Needs::Undo:
        return state.canUndo;
    case Needs::Redo:
        return state.canRedo;
    case Needs::Selection:
        return state.stepsSelected;
    case Needs::ClipboardText:
        return state.clipboardHoldsText;
    case Needs::PlayRecorded:
        return state.playRecorded;
    }
    return false;
}

} // namespace

ControlLocks controlLocksFor(const LockState& state) {
    ControlLocks locks;
    // With the port open in step by step, `stepByStep` is usable, but `sequenceEditing` is not,
    // since it wants Idle, nor is `openFile`, since NoneRunning accepts that mode only with the
    // port closed. Once the port closes, `openFile` becomes usable while `sequenceEditing` stays
    // locked.
    for (const Rule& rule : rules)
        locks.*rule.usable =
            allows(rule.port, state) && allows(rule.playback, state) && allows(rule.needs, state);
    return locks;
}
