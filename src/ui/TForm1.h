// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/PlaybackTimer.h"
#include "core/Sequencer.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <array>

class BoardLink;
class ComLed;
class ComPort;
class SequenceEditor;
class StepGrid;
class QAction;
class QButtonGroup;
class QCloseEvent;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSessionManager;

// The program's one window: it owns every control and component and carries every handler.
// Controls are public members named as they are known to users of the program's design, with the
// same objectName, so that tests and accessibility tools find them by name. TForm1.cpp builds the
// window and lists every connection; each panel's controls and handlers are in its own file:
// PortRow.cpp (the port and the board link's reports), ManualPanel.cpp, SequencerPanel.cpp.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr int ChannelCount = 10;

    // The window's caption.
    static QString caption();

    // ---- Top row: the port ----
    QPushButton* Button9 = nullptr; // "Configuration RS232"
    QPushButton* Button1 = nullptr; // "Ouverture du port"
    QPushButton* Button2 = nullptr; // "Fermeture du port"
    ComLed* ComLed1 = nullptr;      // port open
    ComLed* ComLed2 = nullptr;      // sending
    ComLed* ComLed3 = nullptr;      // receiving

    // ---- Manual panel ----
    QGroupBox* GroupBoxCommande10voies = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr,
              *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr,
              *Edit9 = nullptr, *Edit10 = nullptr;
    QGroupBox *GroupBoxVoie1 = nullptr, *GroupBoxVoie2 = nullptr, *GroupBoxVoie3 = nullptr,
              *GroupBoxVoie4 = nullptr, *GroupBoxVoie5 = nullptr, *GroupBoxVoie6 = nullptr,
              *GroupBoxVoie7 = nullptr, *GroupBoxVoie8 = nullptr, *GroupBoxVoie9 = nullptr,
              *GroupBoxVoie10 = nullptr;
    // The channel states: the caption of Labelv<n> is the state of Voie n.
    QLabel *Labelv1 = nullptr, *Labelv2 = nullptr, *Labelv3 = nullptr, *Labelv4 = nullptr,
           *Labelv5 = nullptr, *Labelv6 = nullptr, *Labelv7 = nullptr, *Labelv8 = nullptr,
           *Labelv9 = nullptr, *Labelv10 = nullptr;
    QPushButton *Button1toggle = nullptr, *Button2toggle = nullptr, *Button3toggle = nullptr,
                *Button4toggle = nullptr, *Button5toggle = nullptr, *Button6toggle = nullptr,
                *Button7toggle = nullptr, *Button8toggle = nullptr, *Button9toggle = nullptr,
                *Button10toggle = nullptr;
    QGroupBox* RadioGroupOption = nullptr; // items: 0 "Commande immédiate", 1 "Commande différée"
    QButtonGroup* RadioGroupOptionItems = nullptr;
    QRadioButton* RadioGroupOptionItem0 = nullptr;
    QRadioButton* RadioGroupOptionItem1 = nullptr;
    QPushButton* ButtonValidation = nullptr;
    QPushButton* Button0 = nullptr;      // "Sorties à 0"
    QPushButton* Button_1 = nullptr;     // "Sorties à 1"
    QPushButton* Buttontoggle = nullptr; // "Compléments"
    QLabel* Label2 = nullptr;            // "Sorties [Hex.]"
    QLineEdit* EditNewValeurHex = nullptr;
    QPushButton* ButtonHex = nullptr;
    QLabel* Label1 = nullptr; // "Sorties effectives [Hex.]"
    QLineEdit* EditValeurHex = nullptr;

    // ---- Sequencer panel ----
    QGroupBox* GroupBoxSequenceur = nullptr;
    StepGrid* StringGrid1 = nullptr;
    QPushButton* ButtonOuvrir = nullptr;
    QPushButton* ButtonEnregistrer = nullptr;
    QPushButton* ButtonChoix0 = nullptr;
    QPushButton* ButtonChoix1 = nullptr;
    QLineEdit* EditPas = nullptr;
    QPushButton* ButtonLecture = nullptr;
    QPushButton* Buttonpasapas = nullptr;
    QPushButton* ButtonNouveauPas = nullptr;
    QPushButton* ButtonSupprimerpas = nullptr;
    QPushButton* ButtonStop = nullptr;
    QLineEdit* EditPasnumero = nullptr;
    QPushButton* ButtonValidationDuree = nullptr;
    QLabel* LabelPas = nullptr;
    QLabel* Label3 = nullptr;
    QButtonGroup* ButtonChoixGroup = nullptr; // the paint buttons, one of them checked
    // The grid's editing commands, in its context menu with their keys.
    QAction* ActionAnnuler = nullptr;      // Ctrl+Z, anywhere in the window
    QAction* ActionRetablir = nullptr;     // Ctrl+Shift+Z and Ctrl+Y, anywhere in the window
    QAction* ActionCouper = nullptr;       // Ctrl+X
    QAction* ActionCopier = nullptr;       // Ctrl+C
    QAction* ActionColler = nullptr;       // Ctrl+V
    QAction* ActionInsererPas = nullptr;   // Insert
    QAction* ActionSupprimerPas = nullptr; // Ctrl+Delete
    // The file buttons' keys, anywhere in the window and whether the port is open or not.
    QAction* ActionOuvrir = nullptr;      // Ctrl+O
    QAction* ActionEnregistrer = nullptr; // Ctrl+S

    QLabel* Label5 = nullptr; // the web address under the panels

    // ---- Components ----
    BoardLink* BoardLink1 = nullptr;
    ComPort* ComPort1 = nullptr; // the link's port
    Sequencer* Sequencer1 = nullptr;
    PlaybackTimer* Timer1 = nullptr; // the sequencer's step timer
    // The user's edits of the table, undone and redone, and whether it holds unsaved changes.
    SequenceEditor* SequenceEditor1 = nullptr;
    // Created on first use, and kept so that each proposes the name last chosen in it; building a
    // file dialog would otherwise weigh on start-up.
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* openDialog();
    QFileDialog* saveDialog();

    // ---- Program-wide values ----
    QString PaintValue = QStringLiteral("1");

    // Labelv<n>, Edit<n>, Button<n>toggle for n = 1..10.
    QLabel* channelLabel(int n) const;
    QLineEdit* channelHeading(int n) const;
    QPushButton* channelToggle(int n) const;

    // The channel states live in the captions of Labelv1 to Labelv10; there is no other copy.
    ChannelStates channelStates() const;
    void setChannelStates(const ChannelStates& states);

    // The selected item of RadioGroupOption (0 or 1); selecting another item runs its handler.
    int optionItemIndex() const;
    void setOptionItemIndex(int index);

    // Sets what the user may use from the playback's mode and the port (ControlLocks).
    void applyControlLocks();

    // ---- Handlers: shell ----
    void FormCloseQuery(bool& CanClose);
    // A log-off or shut-down asks whether the program may end; mayAsk: whether the session
    // lets it ask the user. "OK" lets the session's quit that follows through unasked.
    bool sessionMayEnd(bool mayAsk);

    // ---- Handlers: output control ----
    void RefreshNewValue();
    void Button0Click();
    void Button_1Click();
    void ButtontoggleClick();
    void Button1toggleClick();
    void Button2toggleClick();
    void Button3toggleClick();
    void Button4toggleClick();
    void Button5toggleClick();
    void Button6toggleClick();
    void Button7toggleClick();
    void Button8toggleClick();
    void Button9toggleClick();
    void Button10toggleClick();
    void RadioGroupOptionClick();
    void ButtonValidationClick();
    void ButtonHexClick();

    // ---- Handlers: device link ----
    void SendOutputs();
    // The port's receive event goes to the board link by its own connection; this hands it a
    // receive event the same way.
    void ComPort1RxChar(int Count);
    void Button1Click();
    void Button2Click();
    void Button9Click();
    // The open port went away (adapter pulled, device gone, write failed).
    void ComPort1Lost(const QString& reason);
    // The board link's reports of a frame's answer.
    void BoardLink1AnswerMissing();
    void BoardLink1WrongAnswer();
    void BoardLink1ReceiveFailed();

    // ---- Handlers: sequencer ----
    void ButtonChoix0Click();
    void ButtonChoix1Click();
    void StringGrid1SelectCell(int ACol, int ARow);
    void ButtonNouveauPasClick();
    void ButtonSupprimerpasClick();
    void ButtonLectureClick();
    // Puts a step due in the sequencer on the outputs and sends it.
    void Sequencer1StepDue(int number);
    void Sequencer1SequenceEnded();
    void Sequencer1ModeChanged(Sequencer::Mode mode);
    void ButtonpasapasClick();
    void ButtonStopClick();
    void ButtonValidationDureeClick();
    void ButtonOuvrirClick();
    void ButtonEnregistrerClick();
    void ActionAnnulerExecute();
    void ActionRetablirExecute();
    void ActionCouperExecute();
    void ActionCopierExecute();
    void ActionCollerExecute();
    void ActionInsererPasExecute();
    void ActionSupprimerPasExecute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createTopRow(QWidget* client);
    void createManualPanel(QWidget* client);
    void createSequencerPanel(QWidget* client);
    void createBottomLabel(QWidget* client);
    void createComponents();
    void setTabOrders();
    void connectHandlers();
    // Connects a button's click to its handler through the handler guard.
    void onClick(QPushButton* button, void (TForm1::*handler)());
    void onTrigger(QAction* action, void (TForm1::*handler)());
    void createEditActions();
    // Which editing commands can apply now, within what the lock rule allows.
    void applyEditActionLocks(bool editing);
    // The title from the file's name and the unsaved changes.
    void showTitle();
    // Unsaved changes are saved, or dropped, before what is about to replace them; false when
    // the user cancels, or the save does not succeed.
    bool mayDropUnsavedChanges(const QString& beforeWhat);
    // Runs the save dialog and saves; true once the file is written.
    bool saveSequence();
    // The window as "Fermeture du port" leaves it, once the port is closed.
    void showPortClosed();
    // Once the box of a board fault is answered: a continuous play that the fault halted waits
    // on "Arrêt", so it gets the keyboard focus, and Space or Enter ends the play.
    void focusStopIfHalted();
    void commitSessionData(QSessionManager& manager);
    // Where the members of channel n live, for the code that creates them.
    QLabel*& channelLabelSlot(int n);
    QLineEdit*& channelHeadingSlot(int n);
    QGroupBox*& channelBoxSlot(int n);
    QPushButton*& channelToggleSlot(int n);

    QScrollArea* scrollArea_ = nullptr;
    // A receive failure gave the manual panel back during a playback, until the mode or the port
    // changes.
    bool manualPanelGivenBack_ = false;
    // Set once the user has answered "OK", so that a quit that follows is not asked twice.
    bool quitConfirmed_ = false;
    // "Erreur de transmission !" is on screen: a board that answers every frame wrongly would
    // otherwise stack one box per frame over it.
    bool wrongAnswerShown_ = false;
};
