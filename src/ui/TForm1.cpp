// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TForm1.h"

#include "core/BoardProfileInUse.h"
#include "core/ControlLocks.h"
#include "core/Journal.h"
#include "core/LocalText.h"
#include "core/OutputModel.h"
#include "core/PlaybackRunner.h"
#include "core/ProfileBreach.h"
#include "core/SequenceFile.h"
#include "core/Sequencer.h"
#include "core/UnsavedCopy.h"
#include "link/BoardLink.h"
#include "link/SystemErrorText.h"
#include "ui/EnterKey.h"
#include "ui/ErrorBoxes.h"
#include "ui/FaultWords.h"
#include "ui/FocusKeeper.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/JournalRecorder.h"
#include "ui/JournalWindow.h"
#include "ui/ManualPanel.h"
#include "ui/Placement.h"
#include "ui/PortRow.h"
#include "ui/ProfileDialog.h"
#include "ui/QuitConfirmation.h"
#include "ui/ScreenCentre.h"
#include "ui/SendOutputs.h"
#include "ui/SequenceDocument.h"
#include "ui/SequenceFiles.h"
#include "ui/SequencerPanel.h"
#include "ui/WindowActions.h"
#include "ui/WindowTitle.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

namespace {

// The client area that the window's controls are placed in.
constexpr int ClientWidth = 696;
constexpr int ClientHeight = 610;

bool clipboardHoldsText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setFont(pixelFont(11));

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // Only the controls take the focus: the area around them shows none.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    // At a fractional scale factor the window system rounds the window to whole device pixels,
    // which can leave the client area a fraction of a pixel short of the layout: that must not
    // bring up scroll bars, which would then hide a strip of the window. The layout's last pixel
    // row and column are background, so the client area may give them up.
    client->setMinimumSize(ClientWidth - 1, ClientHeight - 1);
    client->setMaximumSize(ClientWidth, ClientHeight);
    scrollArea_->setWidgetResizable(true);
    fillBackground(client, lightFaceColour());
    scrollArea_->setWidget(client);
    fillBackground(scrollArea_->viewport(), lightFaceColour());
    setCentralWidget(scrollArea_);
    resize(ClientWidth, ClientHeight);

    createComponents();
    // Created in the window's tab order.
    portRow_ = new PortRow(*BoardLink1, client);
    manualPanel_ = new ManualPanel(*Outputs1, *Output1, client);
    sequencerPanel_ = new SequencerPanel(*Sequencer1, *SequenceDocument1, *actions_, client);
    createBottomLabel(client);
    narrowCaptionsToFit(client);
    setTabOrders();
    connectHandlers();
    loadStartProfile();
    clickButtonsOnEnter(this);
    showTitle();
    // What is usable at start follows from the state like every later change.
    applyControlLocks();
    portRow_->focusFirstControl();
    keepFocusOnAControl(this);
    centreOnScreenWhenFirstShown(this);
}

TForm1::~TForm1() {
    // The timer stops and the port closes with the window; nothing is sent on the way out.
    Sequencer1->timer().stop();
    // A window made after this one shows its boxes.
    writeBoxesToStandardError(false);
}

void TForm1::createComponents() {
    Sequencer1 = new Sequencer(this);
    Sequencer1->setObjectName(QStringLiteral("Sequencer1"));
    Sequencer1->timer().setObjectName(QStringLiteral("Timer1"));
    SequenceDocument1 = new SequenceDocument(*Sequencer1, this);
    SequenceDocument1->setObjectName(QStringLiteral("SequenceDocument1"));
    BoardLink1 = new BoardLink(this);
    BoardLink1->setObjectName(QStringLiteral("BoardLink1"));
    BoardLink1->port().setObjectName(QStringLiteral("ComPort1"));
    Outputs1 = new OutputModel(this);
    Outputs1->setObjectName(QStringLiteral("Outputs1"));
    Output1 = new WindowOutput(*Outputs1, *BoardLink1, this);
    Output1->setObjectName(QStringLiteral("Output1"));
    Profile1 = new BoardProfileInUse(this);
    Profile1->setObjectName(QStringLiteral("Profile1"));
    Journal1 = new Journal(this);
    Journal1->setObjectName(QStringLiteral("Journal1"));
    JournalRecorder1 = new JournalRecorder(*Journal1, *BoardLink1, *Sequencer1);
    JournalRecorder1->setParent(this);
    PlaybackRunner1 = new PlaybackRunner(
        *Sequencer1, *Outputs1, [this](OutputValue value) { return SendOutputs(*Output1, value); },
        PlaybackRunner::steadyClock(), this);
    PlaybackRunner1->setObjectName(QStringLiteral("PlaybackRunner1"));
    files_ = new SequenceFiles(*SequenceDocument1, *this);
    actions_ = new WindowActions(*this, SequenceDocument1->undoStack());
}

void TForm1::createBottomLabel(QWidget* client) {
    QLabel* Label5 = nullptr; // the web address under the panels
    place(Label5, "Label5", client, 24, 588, 308, 20,
          QStringLiteral("https://ondavel.example.org"));
    Label5->setFont(pixelFont(16, true, true));
    setTextColour(Label5, purpleColour);
}

void TForm1::setTabOrders() {
    setTabOrder(portRow_->lastInTabOrder(), manualPanel_);
    setTabOrder(manualPanel_, sequencerPanel_);
}

LockState TForm1::lockState() const {
    LockState state;
    state.mode = Sequencer1->mode();
    state.portOpen = BoardLink1->isConnected();
    state.manualPanelGivenBack = manualPanelGivenBack_;
    state.deferredCommand = manualPanel_->isDeferred();
    const QUndoStack& history = SequenceDocument1->undoStack();
    state.canUndo = history.canUndo();
    state.canRedo = history.canRedo();
    state.stepsSelected = sequencerPanel_->stepsSelected();
    state.clipboardHoldsText = clipboardHoldsText();
    state.playRecorded = PlaybackRunner1->playRecorded();
    return state;
}

void TForm1::applyControlLocks() {
    const ControlLocks locks = controlLocksFor(lockState());
    portRow_->applyLocks(locks);
    manualPanel_->applyLocks(locks);
    sequencerPanel_->applyLocks(locks);
    actions_->applyLocks(locks);
}

void TForm1::afterPortOpened() {
    // Whatever a playback had locked when the port was closed, playback starts afresh.
    manualPanelGivenBack_ = false;
    Sequencer1->stop();
    applyControlLocks();
    Output1->sendStart();
}

void TForm1::afterPortClosed() {
    Output1->forgetBoard();
    manualPanelGivenBack_ = false;
    // Playback first: a box's nested event loop would go on ticking.
    Sequencer1->halt();
    applyControlLocks();
    manualPanel_->selectDeferred();
}

void TForm1::afterModeChanged(Sequencer::Mode mode) {
    if (mode != Sequencer::Mode::Halted)
        manualPanelGivenBack_ = false;
    applyControlLocks();
    showTitle();
    // A board fault has ended the run while the port remains: the board is left in the safe
    // state at once, not when "Arrêt" is pressed. The fault is reported from inside the frame's
    // write, which must be over before another frame goes out.
    if (mode == Sequencer::Mode::Halted && BoardLink1->isConnected())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (Sequencer1->mode() != Sequencer::Mode::Halted)
                    return;
                runGuarded([this] { sendSafeValue(); });
            },
            Qt::QueuedConnection);
}

void TForm1::afterPlaybackStopped(bool halted) {
    // Whichever mode ran, and whatever a receive failure gave back.
    manualPanelGivenBack_ = false;
    applyControlLocks();
    // A play halted with the port open had the safe value sent by its fault (a port closed under
    // a play leaves it halted only until it reopens); if it is still what went out last, nothing
    // given back to the manual panel having changed it, the board has it.
    const bool onTheBoard = halted && Outputs1->effectiveValue() == Profile1->profile().safeValue;
    if (!onTheBoard)
        sendSafeValue();
    // The stop's own frame sent, the record of the play is whole, and may be shown.
    PlaybackRunner1->finishRecord();
    applyControlLocks();
}

void TForm1::sendSafeValue() {
    if (BoardLink1->isConnected())
        Output1->sendSafe();
}

void TForm1::leaveBoardSafe() {
    if (!BoardLink1->isConnected())
        return;
    // No step may go out while the answer is awaited.
    Sequencer1->timer().stop();
    if (Output1->sendEnd())
        Output1->awaitAnswers();
}

void TForm1::afterReceiveFailure() {
    // Meant to give the user the panels back during playback; a port that has gone away in the
    // meantime keeps them locked.
    manualPanelGivenBack_ = BoardLink1->isConnected();
    applyControlLocks();
}

void TForm1::showStepOnTheLine() {
    const int step = PlaybackRunner1->stepOnTheLine();
    if (step == 0)
        return;
    sequencerPanel_->showStepNumber(step);
    sequencerPanel_->showPlayingStep(step);
}

void TForm1::openJournal() {
    if (!JournalWindow1) {
        JournalWindow1 = new JournalWindow(*Journal1, this);
        connect(Journal1, &Journal::lineAdded, JournalWindow1, &JournalWindow::appendLine);
    }
    JournalWindow1->show();
    JournalWindow1->raise();
    JournalWindow1->activateWindow();
}

void TForm1::loadStartProfile() {
    const ProfileLoad load = loadProgramProfile(std::nullopt);
    QString why;
    switch (load.outcome) {
    case ProfileLoad::Outcome::Absent:
        return;
    case ProfileLoad::Outcome::Loaded:
        Profile1->setProfile(load.profile);
        JournalRecorder1->profileInUse(QDir::toNativeSeparators(defaultBoardProfilePath()));
        return;
    case ProfileLoad::Outcome::Refused:
        why = load.fault->text();
        break;
    case ProfileLoad::Outcome::Unreadable:
        why = systemErrorText(load.systemError);
        break;
    }
    const QString text = QStringLiteral("Le profil de la carte n'est pas appliqué :\n%1\n%2\n"
                                        "Corrigez-le, ou remplacez-le par « Voies et sécurité… ».")
                             .arg(QDir::toNativeSeparators(defaultBoardProfilePath()), why);
    JournalRecorder1->profileNotApplied(text);
    // After the window shows, so that the box has the window behind it.
    QTimer::singleShot(0, &connections_, [text] { showErrorBox(text, QStringLiteral("Erreur")); });
}

void TForm1::openProfileDialog() {
    ProfileDialog dialog(Profile1->profile(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    applyProfile(dialog.chosen());
}

void TForm1::applyProfile(const BoardProfile& profile) {
    const std::vector<ProfileBreach> breaches =
        BoardLink1->isConnected() ? Output1->breachesUnder(profile) : std::vector<ProfileBreach>{};
    const OutputValue board = Output1->boardValue().value_or(0);
    QString question;
    bool endThem = false;
    if (!breaches.empty()) {
        question = withChannelNames(profileBreachQuestion(profile, board, breaches), profile);
        endThem = askToEndBreaches(this, question);
    }
    Profile1->setProfile(profile);
    JournalRecorder1->profileInUse(QDir::toNativeSeparators(defaultBoardProfilePath()));
    if (breaches.empty())
        return;
    JournalRecorder1->profileBreached(question, endThem);
    // The first frame under the new rules, which it keeps.
    if (endThem && BoardLink1->isConnected())
        Output1->send(valueEndingBreaches(profile, board, breaches));
}

void TForm1::showTitle() {
    showWindowTitle(*this, SequenceDocument1->fileName(), SequenceDocument1->hasUnsavedChanges(),
                    BoardLink1->isConnected() && BoardLink1->isSimulation(),
                    Sequencer1->mode() == Sequencer::Mode::Halted);
}

void TForm1::FormCloseQuery(bool& CanClose) {
    // Unsaved work is asked about instead: a second question after it would be one too many.
    if (SequenceDocument1->hasUnsavedChanges())
        CanClose = files_->mayDropUnsavedChanges(
            QStringLiteral("Voulez-vous l'enregistrer avant de quitter ?"));
    else if (!confirmQuit(this))
        CanClose = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The session's quit closes the window from within the program. A close that comes from the
    // window system (the close box) means that the quit agreed to during a log-off did not
    // happen, another program having cancelled the log-off: that answer no longer holds.
    if (event->spontaneous())
        quitConfirmed_ = false;
    bool canClose = true;
    if (!quitConfirmed_)
        FormCloseQuery(canClose);
    if (canClose) {
        quitConfirmed_ = true;
        // The board is left as the profile wants it, its answer awaited; without a profile
        // nothing is sent.
        runGuarded([this] { leaveBoardSafe(); });
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm1::sessionMayEnd(bool mayAsk) {
    // A log-off or shut-down asks the same question; "Annuler" refuses to end.
    if (quitConfirmed_ || !mayAsk)
        return true;
    bool canClose = true;
    FormCloseQuery(canClose);
    quitConfirmed_ = canClose;
    return canClose;
}

void TForm1::quitOnSignal(int /*signalNumber*/) {
    // One at a time; one that comes after a quit that failed tries again.
    if (quittingOnSignal_)
        return;
    quittingOnSignal_ = true;
    keepUnsavedWork();
    quitConfirmed_ = true;
    writeBoxesToStandardError(true);
    putAwayOpenBoxes();
    // Once the handler that showed a box has gone on: the board is left safe from the event
    // loop, not from within a frame being written.
    QTimer::singleShot(0, &connections_, [this] {
        putAwayOpenBoxes();
        close();
        QApplication::quit();
        quittingOnSignal_ = false;
    });
}

void TForm1::putAwayOpenBoxes() {
    for (int open = 0; open < 16; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        modal->hide();
    }
}

void TForm1::keepUnsavedWork() {
    if (!SequenceDocument1->hasUnsavedChanges() || unsavedWorkKept_)
        return;
    unsavedWorkKept_ = true;
    const QByteArray content =
        SequenceFile::write(Sequencer1->table().steps(Sequencer1->stepCount()));
    const QString path = keepUnsavedSequence(content, QDateTime::currentDateTime());
    const QString said =
        path.isEmpty()
            ? QStringLiteral("ondavel : les modifications de la séquence non enregistrées n'ont "
                             "pas pu être gardées\n")
            : QStringLiteral("ondavel : les modifications de la séquence non enregistrées sont "
                             "gardées dans %1\n")
                  .arg(QDir::toNativeSeparators(path));
    // The file's name as the system has it, as every program's messages give names.
    std::fputs(toLocalBytes(said).constData(), stderr);
}

void TForm1::commitSessionData(QSessionManager& manager) {
    if (quitConfirmed_ || !manager.allowsInteraction())
        return;
    if (!sessionMayEnd(true))
        manager.cancel();
    manager.release();
}
