// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's wiring, kept beside TForm1.cpp: every connection between its components, its
// actions and its panels, in the order in which their slots must run.
#include "ui/TForm1.h"

#include "core/BoardProfileInUse.h"
#include "core/OutputModel.h"
#include "core/PlaybackRunner.h"
#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "ui/ErrorBoxes.h"
#include "ui/FaultWords.h"
#include "ui/HandlerGuard.h"
#include "ui/JournalRecorder.h"
#include "ui/ManualPanel.h"
#include "ui/PortRow.h"
#include "ui/SendOutputs.h"
#include "ui/SequenceDocument.h"
#include "ui/SequenceFiles.h"
#include "ui/SequencerPanel.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSessionManager>
#include <QUndoStack>

#include <functional>

namespace {

// A window action's trigger, run through the guard like every handler.
void onTrigger(QObject* context, QAction* action, const std::function<void()>& handler) {
    QObject::connect(action, &QAction::triggered, context, [handler] { runGuarded(handler); });
}

} // namespace

// Every connection between the components, the actions and the panels, part by part, in the
// order in which their slots must run; each panel connects its own controls to its handlers. The
// port's receive event and the timer's tick are the board link's and the sequencer's own: their
// slots report their failures themselves.
void TForm1::connectHandlers() {
    connectJournal();
    connectPort();
    connectSequencer();
    connectProfile();
}

void TForm1::connectJournal() {
    QObject* const here = &connections_;
    PlaybackRunner* const runner = PlaybackRunner1;

    // The journal: first, so that a line is written when its fault comes, not once its box has
    // been answered.
    JournalRecorder* const recorder = JournalRecorder1;
    connect(BoardLink1, &BoardLink::opened, recorder, &JournalRecorder::portOpened);
    connect(BoardLink1, &BoardLink::closed, recorder, &JournalRecorder::portClosed);
    connect(BoardLink1, &BoardLink::portLost, recorder, &JournalRecorder::portLost);
    // Every frame on the wire, the held ones of a dead time too, at the moment it left.
    connect(BoardLink1, &BoardLink::frameWritten, recorder, &JournalRecorder::frameWritten);
    connect(BoardLink1, &BoardLink::answered, recorder, &JournalRecorder::answered);
    connect(BoardLink1, &BoardLink::answerMissing, recorder, &JournalRecorder::answerMissing);
    connect(BoardLink1, &BoardLink::wrongAnswer, recorder, &JournalRecorder::wrongAnswer);
    connect(BoardLink1, &BoardLink::receiveFailed, recorder, &JournalRecorder::receiveFailed);
    connect(Sequencer1, &Sequencer::modeChanged, recorder, &JournalRecorder::modeChanged);
    connect(Sequencer1, &Sequencer::sequenceEnded, recorder, &JournalRecorder::sequenceEnded);
    connect(Sequencer1, &Sequencer::passEnded, recorder, &JournalRecorder::passEnded);
    connect(actions_->ActionJournal, &QAction::triggered, here, [this] { openJournal(); });
    connect(runner, &PlaybackRunner::playRefused, recorder, &JournalRecorder::playRefused);
    connect(Output1, &WindowOutput::turnedOff, recorder, &JournalRecorder::outputsTurnedOff);

    // The record of a continuous play: before the boxes too, so that a fault is taken at its
    // time and before the halt it brings ends the record.
    // Every frame as it left, with the hold its command's plan gave it, so that a dead time is
    // in the record and never lateness.
    WindowOutput* const output = Output1;
    connect(BoardLink1, &BoardLink::frameWritten, runner, [runner, output](OutputValue value) {
        runner->recordFrame(value, output->plannedHold());
    });
    connect(BoardLink1, &BoardLink::answered, runner, &PlaybackRunner::recordAnswer);
    connect(BoardLink1, &BoardLink::answerMissing, runner,
            [runner] { runner->recordFault(answerMissingText()); });
    connect(BoardLink1, &BoardLink::wrongAnswer, runner,
            [runner] { runner->recordFault(transmissionErrorText()); });
    connect(BoardLink1, &BoardLink::receiveFailed, runner,
            [runner] { runner->recordFault(receptionErrorText()); });
    connect(BoardLink1, &BoardLink::portLost, runner, [runner](const QString& reason) {
        runner->recordFault(QStringLiteral("Liaison perdue avec la carte : %1").arg(reason));
    });
}

void TForm1::connectPort() {
    QObject* const here = &connections_;
    PortRow* const portRow = portRow_;
    ManualPanel* const manualPanel = manualPanel_;
    SequencerPanel* const sequencerPanel = sequencerPanel_;

    // The port
    connect(portRow, &PortRow::portOpened, here, [this] { afterPortOpened(); });
    connect(portRow, &PortRow::portClosing, here, guarded([this] { leaveBoardSafe(); }));
    connect(portRow, &PortRow::portClosed, here, [this] { afterPortClosed(); });
    connect(portRow, &PortRow::playbackMustHalt, Sequencer1, &Sequencer::halt);
    connect(portRow, &PortRow::playbackMustHalt, here, [this] { showStepOnTheLine(); });
    connect(portRow, &PortRow::boardFaultAnswered, sequencerPanel,
            &SequencerPanel::focusStopIfHalted);
    connect(portRow, &PortRow::receiveFailureAnswered, here, [this] { afterReceiveFailure(); });
    connect(BoardLink1, &BoardLink::opened, here, [this] { showTitle(); });
    connect(BoardLink1, &BoardLink::closed, here, [this] { showTitle(); });
    connect(BoardLink1, &BoardLink::connLightChanged, portRow, &PortRow::showPortOpen);
    connect(BoardLink1, &BoardLink::txLightChanged, portRow, &PortRow::showSending);
    connect(BoardLink1, &BoardLink::rxLightChanged, portRow, &PortRow::showReceiving);
    connect(BoardLink1, &BoardLink::portLost, portRow,
            guarded([portRow](const QString& reason) { portRow->ComPort1Lost(reason); }));
    connect(BoardLink1, &BoardLink::answerMissing, portRow, &PortRow::BoardLink1AnswerMissing);
    connect(BoardLink1, &BoardLink::wrongAnswer, portRow, &PortRow::BoardLink1WrongAnswer);
    connect(BoardLink1, &BoardLink::receiveFailed, portRow, &PortRow::BoardLink1ReceiveFailed);

    // The manual panel
    connect(Outputs1, &OutputModel::changed, manualPanel, &ManualPanel::showOutputs);
    connect(manualPanel, &ManualPanel::optionChanged, here, [this] { applyControlLocks(); });
}

void TForm1::connectSequencer() {
    QObject* const here = &connections_;
    SequencerPanel* const sequencerPanel = sequencerPanel_;
    PlaybackRunner* const runner = PlaybackRunner1;

    // The sequencer panel: what the user asks for, and what the play shows.
    connect(sequencerPanel, &SequencerPanel::playRequested, runner,
            &PlaybackRunner::playContinuous);
    connect(sequencerPanel, &SequencerPanel::loopRequested, runner, &PlaybackRunner::playLoop);
    connect(sequencerPanel, &SequencerPanel::playFromRequested, runner, &PlaybackRunner::playFrom);
    connect(sequencerPanel, &SequencerPanel::stepRequested, runner, &PlaybackRunner::playNextStep);
    connect(sequencerPanel, &SequencerPanel::stopRequested, here, [this] {
        afterPlaybackStopped(PlaybackRunner1->stop());
        PlaybackRunner1->finishRecord();
    });
    connect(runner, &PlaybackRunner::playRefused, sequencerPanel, &SequencerPanel::showRefusal);
    connect(runner, &PlaybackRunner::stepRefused, sequencerPanel, &SequencerPanel::showRefusal);
    connect(runner, &PlaybackRunner::stepNumberShown, sequencerPanel,
            &SequencerPanel::showStepNumber);
    connect(runner, &PlaybackRunner::stepSent, sequencerPanel, &SequencerPanel::showPlayingStep);
    connect(sequencerPanel, &SequencerPanel::playRecordRequested, here, [this] {
        if (PlaybackRunner1->playRecorded())
            sequencerPanel_->showPlayRecord(PlaybackRunner1->lastPlay(),
                                            SequenceDocument1->filePath());
    });
    // The sequence's files, from the panel's buttons or the window's keys.
    connect(sequencerPanel, &SequencerPanel::openRequested, files_, &SequenceFiles::open);
    connect(sequencerPanel, &SequencerPanel::saveRequested, files_, &SequenceFiles::save);
    onTrigger(here, actions_->ActionOuvrir, [this] { files_->open(); });
    onTrigger(here, actions_->ActionEnregistrer, [this] { files_->save(); });
    onTrigger(here, actions_->ActionExporter,
              [this] { files_->exportTable(Profile1->profile().names); });
    // Which editing commands can apply follows the history, the clipboard and the selection.
    const auto applyEditingLocks = [this] {
        const ControlLocks locks = controlLocksFor(lockState());
        sequencerPanel_->applyLocks(locks, LockScope::EditingCommands);
        actions_->applyLocks(locks, LockScope::EditingCommands);
    };
    connect(sequencerPanel, &SequencerPanel::selectionChanged, here, applyEditingLocks);
    connect(&SequenceDocument1->undoStack(), &QUndoStack::indexChanged, here, applyEditingLocks);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, here, applyEditingLocks);
    connect(SequenceDocument1, &SequenceDocument::unsavedChangesChanged, here,
            [this] { showTitle(); });
    connect(SequenceDocument1, &SequenceDocument::fileNameChanged, here, [this] { showTitle(); });
    connect(
        Sequencer1, &Sequencer::stepDue, runner,
        guarded([runner](int number, OutputValue value) { runner->outputStep(number, value); }));
    // The safe value goes out at the end, before the box that says it; the play ends at the last
    // step's end, not once the box has been answered.
    connect(Sequencer1, &Sequencer::sequenceEnded, here, guarded([this] { sendSafeValue(); }));
    connect(Sequencer1, &Sequencer::sequenceEnded, runner, &PlaybackRunner::finishRecord);
    connect(Sequencer1, &Sequencer::sequenceEnded, sequencerPanel,
            &SequencerPanel::showSequenceEnd);
    connect(Sequencer1, &Sequencer::modeChanged, runner, &PlaybackRunner::followMode);
    connect(Sequencer1, &Sequencer::modeChanged, sequencerPanel,
            [sequencerPanel](Sequencer::Mode mode) {
                if (mode == Sequencer::Mode::Idle)
                    sequencerPanel->showPlayingStep(0);
            });
    connect(Sequencer1, &Sequencer::modeChanged, here,
            [this](Sequencer::Mode mode) { afterModeChanged(mode); });
}

void TForm1::connectProfile() {
    QObject* const here = &connections_;
    ManualPanel* const manualPanel = manualPanel_;
    SequencerPanel* const sequencerPanel = sequencerPanel_;
    PlaybackRunner* const runner = PlaybackRunner1;

    // The board profile
    connect(Profile1, &BoardProfileInUse::changed, Output1, &WindowOutput::setProfile);
    connect(Output1, &WindowOutput::turnedOff, here, [this](const QString& text) {
        showErrorBox(withChannelNames(text, Profile1->profile()), QStringLiteral("Avertissement"));
    });
    connect(Profile1, &BoardProfileInUse::changed, manualPanel, &ManualPanel::setProfile);
    connect(Profile1, &BoardProfileInUse::changed, sequencerPanel, &SequencerPanel::setProfile);
    connect(Profile1, &BoardProfileInUse::changed, runner, &PlaybackRunner::setProfile);
    onTrigger(here, actions_->ActionVoiesSecurite, [this] { openProfileDialog(); });

    // The session
    connect(qApp, &QGuiApplication::commitDataRequest, here,
            [this](QSessionManager& manager) { commitSessionData(manager); });
}
