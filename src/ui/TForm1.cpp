// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TForm1.h"

#include "core/ControlLocks.h"
#include "core/Version.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/AccessibleNames.h"
#include "ui/ComLed.h"
#include "ui/EnterKey.h"
#include "ui/FocusKeeper.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/QuitConfirmation.h"
#include "ui/ScreenCentre.h"
#include "ui/SequenceEditor.h"
#include "ui/StepGrid.h"
#include "ui/WindowTitle.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSessionManager>

namespace {

// The client area that the window's controls are placed in.
constexpr int ClientWidth = 696;
constexpr int ClientHeight = 610;

} // namespace

QString TForm1::caption() {
    return QStringLiteral("Ondavel     v" ONDAVEL_VERSION);
}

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
    createTopRow(client);
    createManualPanel(client);
    createSequencerPanel(client);
    createBottomLabel(client);
    narrowCaptionsToFit(client);
    setTabOrders();
    nameForScreenReaders(*this);
    connectHandlers();
    clickButtonsOnEnter(this);
    showTitle();
    // What is usable at start follows from the state like every later change.
    applyControlLocks();
    Button1->setFocus();
    keepFocusOnAControl(this);
    centreOnScreenWhenFirstShown(this);
}

TForm1::~TForm1() {
    // The timer stops and the port closes with the window; nothing is sent on the way out.
    Timer1->stop();
    // The controls go one by one from here: what they still report finds no window.
    disconnect(StringGrid1->selectionModel(), nullptr, this, nullptr);
    disconnect(&SequenceEditor1->undoStack(), nullptr, this, nullptr);
    // The undo stack says it is clean again as it goes, which would retitle a window half gone.
    disconnect(SequenceEditor1, nullptr, this, nullptr);
    disconnect(Sequencer1, nullptr, this, nullptr);
    disconnect(BoardLink1, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
}

void TForm1::createComponents() {
    Sequencer1 = new Sequencer(this);
    Sequencer1->setObjectName(QStringLiteral("Sequencer1"));
    Timer1 = &Sequencer1->timer();
    Timer1->setObjectName(QStringLiteral("Timer1"));
    SequenceEditor1 = new SequenceEditor(*Sequencer1, this);
    SequenceEditor1->setObjectName(QStringLiteral("SequenceEditor1"));
    BoardLink1 = new BoardLink(this);
    BoardLink1->setObjectName(QStringLiteral("BoardLink1"));
    ComPort1 = &BoardLink1->port();
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
}

void TForm1::createBottomLabel(QWidget* client) {
    place(Label5, "Label5", client, 24, 588, 308, 20,
          QStringLiteral("https://ondavel.example.org"));
    Label5->setFont(pixelFont(16, true, true));
    setTextColour(Label5, purpleColour);
}

// Every connection of the window, panel by panel. The port's receive event and the timer's tick
// are the board link's and the sequencer's own: their slots report their failures themselves.
void TForm1::connectHandlers() {
    // The port
    onClick(Button1, &TForm1::Button1Click);
    onClick(Button2, &TForm1::Button2Click);
    onClick(Button9, &TForm1::Button9Click);
    connect(BoardLink1, &BoardLink::opened, this, &TForm1::showTitle);
    connect(BoardLink1, &BoardLink::closed, this, &TForm1::showTitle);
    connect(BoardLink1, &BoardLink::connLightChanged, ComLed1, &ComLed::setLit);
    connect(BoardLink1, &BoardLink::txLightChanged, ComLed2, &ComLed::setLit);
    connect(BoardLink1, &BoardLink::rxLightChanged, ComLed3, &ComLed::setLit);
    connect(BoardLink1, &BoardLink::portLost, this,
            guarded([this](const QString& reason) { ComPort1Lost(reason); }));
    connect(BoardLink1, &BoardLink::answerMissing, this, &TForm1::BoardLink1AnswerMissing);
    connect(BoardLink1, &BoardLink::wrongAnswer, this, &TForm1::BoardLink1WrongAnswer);
    connect(BoardLink1, &BoardLink::receiveFailed, this, &TForm1::BoardLink1ReceiveFailed);

    // The manual panel
    onClick(Button0, &TForm1::Button0Click);
    onClick(Button_1, &TForm1::Button_1Click);
    onClick(Buttontoggle, &TForm1::ButtontoggleClick);
    using Toggle = void (TForm1::*)();
    static constexpr std::array<Toggle, ChannelCount> toggles{
        &TForm1::Button1toggleClick, &TForm1::Button2toggleClick, &TForm1::Button3toggleClick,
        &TForm1::Button4toggleClick, &TForm1::Button5toggleClick, &TForm1::Button6toggleClick,
        &TForm1::Button7toggleClick, &TForm1::Button8toggleClick, &TForm1::Button9toggleClick,
        &TForm1::Button10toggleClick};
    for (int n = 1; n <= ChannelCount; ++n)
        onClick(channelToggle(n), toggles.at(n - 1));
    // The handler runs whenever the selected item changes, by the user or by code.
    connect(RadioGroupOptionItems, &QButtonGroup::idToggled, this,
            guarded([this](int /*id*/, bool checked) {
                if (checked)
                    RadioGroupOptionClick();
            }));
    onClick(ButtonValidation, &TForm1::ButtonValidationClick);
    onClick(ButtonHex, &TForm1::ButtonHexClick);

    // The sequencer panel
    onClick(ButtonChoix0, &TForm1::ButtonChoix0Click);
    onClick(ButtonChoix1, &TForm1::ButtonChoix1Click);
    onClick(ButtonNouveauPas, &TForm1::ButtonNouveauPasClick);
    onClick(ButtonSupprimerpas, &TForm1::ButtonSupprimerpasClick);
    onClick(ButtonLecture, &TForm1::ButtonLectureClick);
    onClick(Buttonpasapas, &TForm1::ButtonpasapasClick);
    onClick(ButtonStop, &TForm1::ButtonStopClick);
    onClick(ButtonValidationDuree, &TForm1::ButtonValidationDureeClick);
    onClick(ButtonOuvrir, &TForm1::ButtonOuvrirClick);
    onClick(ButtonEnregistrer, &TForm1::ButtonEnregistrerClick);
    connect(StringGrid1, &StepGrid::strokeStarted, SequenceEditor1, &SequenceEditor::startStroke);
    connect(StringGrid1, &StepGrid::selectCell, this,
            guarded([this](int col, int row) { StringGrid1SelectCell(col, row); }));
    onTrigger(ActionAnnuler, &TForm1::ActionAnnulerExecute);
    onTrigger(ActionRetablir, &TForm1::ActionRetablirExecute);
    onTrigger(ActionCouper, &TForm1::ActionCouperExecute);
    onTrigger(ActionCopier, &TForm1::ActionCopierExecute);
    onTrigger(ActionColler, &TForm1::ActionCollerExecute);
    onTrigger(ActionInsererPas, &TForm1::ActionInsererPasExecute);
    onTrigger(ActionSupprimerPas, &TForm1::ActionSupprimerPasExecute);
    onTrigger(ActionOuvrir, &TForm1::ButtonOuvrirClick);
    onTrigger(ActionEnregistrer, &TForm1::ButtonEnregistrerClick);
    // Which editing commands can apply follows the history, the clipboard and the selection.
    const auto applyLocks = [this] {
        applyEditActionLocks(
            controlLocksFor(Sequencer1->mode(), BoardLink1->isConnected(), manualPanelGivenBack_)
                .sequenceEditing);
    };
    connect(&SequenceEditor1->undoStack(), &QUndoStack::indexChanged, this, applyLocks);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, applyLocks);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            applyLocks);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, applyLocks);
    connect(SequenceEditor1, &SequenceEditor::unsavedChangesChanged, this, &TForm1::showTitle);
    connect(SequenceEditor1, &SequenceEditor::fileNameChanged, this, &TForm1::showTitle);
    connect(Sequencer1, &Sequencer::stepDue, this,
            guarded([this](int number, OutputValue) { Sequencer1StepDue(number); }));
    connect(Sequencer1, &Sequencer::sequenceEnded, this, &TForm1::Sequencer1SequenceEnded);
    connect(Sequencer1, &Sequencer::modeChanged, this, &TForm1::Sequencer1ModeChanged);

    // The session
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { commitSessionData(manager); });
}

void TForm1::onClick(QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { runGuarded([&] { (this->*handler)(); }); });
}

void TForm1::onTrigger(QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { runGuarded([&] { (this->*handler)(); }); });
}

void TForm1::setTabOrders() {
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button9);
    setTabOrder(Button9, GroupBoxCommande10voies);
    setTabOrder(GroupBoxCommande10voies, GroupBoxSequenceur);
}

void TForm1::SendOutputs() {
    const OutputValue value = outputValueOfStates(channelStates());
    // Shown before the write, so that the field tells what was tried even if the write fails.
    EditValeurHex->setText(outputValueText(value));
    BoardLink1->write(value);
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
    applyEditActionLocks(locks.sequenceEditing);
}

void TForm1::showTitle() {
    showWindowTitle(*this, SequenceEditor1->fileName(), SequenceEditor1->hasUnsavedChanges(),
                    BoardLink1->isConnected() && BoardLink1->isSimulation());
}

void TForm1::FormCloseQuery(bool& CanClose) {
    // Unsaved work is asked about instead: a second question after it would be one too many.
    if (SequenceEditor1->hasUnsavedChanges())
        CanClose =
            mayDropUnsavedChanges(QStringLiteral("Voulez-vous l'enregistrer avant de quitter ?"));
    else if (!confirmQuit(this))
        CanClose = false;
}

bool TForm1::mayDropUnsavedChanges(const QString& beforeWhat) {
    if (!SequenceEditor1->hasUnsavedChanges())
        return true;
    switch (askAboutUnsavedChanges(this, beforeWhat)) {
    case UnsavedChanges::Save:
        return saveSequence();
    case UnsavedChanges::Discard:
        return true;
    case UnsavedChanges::Cancel:
        return false;
    }
    return false;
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

void TForm1::commitSessionData(QSessionManager& manager) {
    if (quitConfirmed_ || !manager.allowsInteraction())
        return;
    if (!sessionMayEnd(true))
        manager.cancel();
    manager.release();
}
