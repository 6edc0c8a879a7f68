// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ControlLocks.h"

#include <QMainWindow>
#include <QObject>

class BoardLink;
struct BoardProfile;
class BoardProfileInUse;
class Journal;
class JournalRecorder;
class JournalWindow;
class ManualPanel;
class OutputModel;
class PlaybackRunner;
class PortRow;
class SequenceDocument;
class SequenceFiles;
class SequencerPanel;
class WindowActions;
class WindowOutput;
class QCloseEvent;
class QScrollArea;
class QSessionManager;

// The program's one window. It builds the components (the board link, the sequencer, the sequence
// document and its files, the playback runner, the outputs model, the profile and the journal),
// the window's actions and the three panels (PortRow, ManualPanel, SequencerPanel), each of which
// owns and names its controls, and it makes every connection between them (WindowConnections.cpp).
// It keeps the title, the locks, the port's and the playback's consequences for the rest of the
// window, the profile's dialog, the journal's window and the questions before quitting. Each
// component and control carries an objectName by which tests and accessibility tools find it
// ("BoardLink1", "Button1", "StringGrid1"…).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // A log-off or shut-down asks whether the program may end; mayAsk: whether the session
    // lets it ask the user. "OK" lets the session's quit that follows through unasked.
    bool sessionMayEnd(bool mayAsk);
    // SIGTERM, SIGHUP or SIGINT: the window quits without a question, as it does after "OK",
    // the board left as the profile wants it; unsaved changes to the sequence are kept in a
    // file of their own, never written over the sequence's file.
    void quitOnSignal(int signalNumber);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createComponents();
    void createBottomLabel(QWidget* client);
    void setTabOrders();
    void connectHandlers();
    void connectJournal();
    void connectPort();
    void connectSequencer();
    void connectProfile();
    // What the locks follow, read from the components and the panels.
    LockState lockState() const;
    // Sets what the user may use from the state, through each panel's own part.
    void applyControlLocks();
    // The title from the file's name, the unsaved changes, the board in use and a halted play.
    void showTitle();
    void FormCloseQuery(bool& CanClose);
    void commitSessionData(QSessionManager& manager);

    // What each change of the port or the playback does to the rest of the window.
    void afterPortOpened();
    void afterPortClosed();
    void afterModeChanged(Sequencer::Mode mode);
    void afterPlaybackStopped(bool halted);
    void afterReceiveFailure();
    // The step whose frame was on its way when a fault halted the play is shown.
    void showStepOnTheLine();
    // The profile's safe value, when the port is open and the profile has one.
    void sendSafeValue();
    // Before the port closes or the window quits, while the port is open: the board is left as
    // the profile wants it and its answer awaited (see WindowOutput::sendEnd).
    void leaveBoardSafe();
    // The sequence's unsaved changes written to a file of their own, said on standard error.
    void keepUnsavedWork();
    // Nobody is there to answer a box or a dialog open when a signal comes, and the window
    // cannot close under one: each is put away, as if cancelled.
    void putAwayOpenBoxes();
    // A new profile over outputs that break it: says which and offers to end it before its
    // rules apply.
    void applyProfile(const BoardProfile& profile);
    // Shows the journal's window, made the first time.
    void openJournal();
    // The user's board profile, from where every program looks for it; one that is refused is
    // said in a box once the window is up, and nothing of it is applied.
    void loadStartProfile();
    // "Voies et sécurité…": the profile the dialog saved becomes the one in use.
    void openProfileDialog();

    BoardLink* BoardLink1 = nullptr;
    Sequencer* Sequencer1 = nullptr;
    // The sequence: its table's edits, undone and redone, its file and whether it holds unsaved
    // changes; its dialogs and questions.
    SequenceDocument* SequenceDocument1 = nullptr;
    SequenceFiles* files_ = nullptr;
    // Plays the table on the outputs and keeps the record of the last continuous play.
    PlaybackRunner* PlaybackRunner1 = nullptr;
    OutputModel* Outputs1 = nullptr;
    // Where every frame of the window goes out, through the profile's rules when there is one.
    WindowOutput* Output1 = nullptr;
    // The board profile: names and rules, the same for every panel.
    BoardProfileInUse* Profile1 = nullptr;
    // What happened, kept from start-up whether its window is open or not.
    Journal* Journal1 = nullptr;
    JournalRecorder* JournalRecorder1 = nullptr;
    JournalWindow* JournalWindow1 = nullptr;

    QScrollArea* scrollArea_ = nullptr;
    PortRow* portRow_ = nullptr;
    ManualPanel* manualPanel_ = nullptr;
    SequencerPanel* sequencerPanel_ = nullptr;
    WindowActions* actions_ = nullptr;
    // A receive failure gave the manual panel back during a playback, until the mode or the port
    // changes.
    bool manualPanelGivenBack_ = false;
    // Set once the user has answered "OK", so that a quit that follows is not asked twice.
    bool quitConfirmed_ = false;
    // A signal is being handled.
    bool quittingOnSignal_ = false;
    // The unsaved changes went to a file of their own.
    bool unsavedWorkKept_ = false;
    // The context of every connection whose slot is the window's own. Declared last, it goes
    // first: what the components and controls still say as QWidget's destructor deletes them
    // reaches nothing of the window, whose own part is gone by then.
    QObject connections_;
};
