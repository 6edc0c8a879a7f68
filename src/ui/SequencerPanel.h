// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ControlLocks.h"
#include "ui/WindowActions.h"

#include <QGroupBox>
#include <QString>

class PlayRecord;
class PlayRecordDialog;
class SequenceDocument;
class Sequencer;
class StepGrid;
class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// The automatic sequencer's panel, "Séquenceur automatique": the step grid and its editing
// commands (buttons, keys and context menu), the paint buttons, the file and playback buttons and
// the step duration. Edits go to the document; what else the user asks for (a play, a stop, a
// file) goes out as a signal, and what the play does comes back through the slots that show it.
class SequencerPanel : public QGroupBox {
    Q_OBJECT
public:
    // The grid shows the sequencer's table; the grid's menu shows the window's commands too.
    SequencerPanel(const Sequencer& sequencer, SequenceDocument& document,
                   const WindowActions& windowActions, QWidget* parent);

    void applyLocks(const ControlLocks& locks, LockScope scope = LockScope::All);
    // Steps of the table are selected in the grid.
    bool stepsSelected() const;
    // Once the box of a board fault is answered: a continuous play that the fault halted waits
    // on "Arrêt", so it gets the keyboard focus, and Space or Enter ends the play.
    void focusStopIfHalted();
    // The profile the sequence is checked against, and its names on the grid.
    void setProfile(const BoardProfile& profile);

    // What the play does, shown: the step number in "Pas n°", the step last put on the board
    // marked in the grid (0: none), a refusal in its box.
    void showStepNumber(int number);
    void showPlayingStep(int number);
    void showRefusal(const QString& text);
    // The sequence has played to its end.
    void showSequenceEnd();
    // "Relevé de la dernière lecture": the record of the last continuous play, of `sequence`.
    void showPlayRecord(const PlayRecord& record, const QString& sequence);

    // ---- Handlers ----
    // Those of a play, a file and the record say what the user asked for as a signal.
    void ButtonLectureClick();
    void ButtonpasapasClick();
    void ButtonStopClick();
    void ButtonOuvrirClick();
    void ButtonEnregistrerClick();
    void ActionLectureBoucleExecute();
    void ActionReleveExecute();
    void ButtonChoix0Click();
    void ButtonChoix1Click();
    void StringGrid1SelectCell(int ACol, int ARow);
    void ButtonNouveauPasClick();
    void ButtonSupprimerpasClick();
    void ButtonValidationDureeClick();
    void ActionCouperExecute();
    void ActionCopierExecute();
    void ActionCollerExecute();
    void ActionInsererPasExecute();
    void ActionSupprimerPasExecute();
    void ActionLireAPartirExecute();

signals:
    // The steps selected in the grid changed, which the editing commands' locks follow.
    void selectionChanged();
    // "Lecture continue", "Lecture en boucle", "Lire à partir de ce pas" (from step `from`),
    // "Lecture pas à pas", "Arrêt".
    void playRequested();
    void loopRequested();
    void playFromRequested(qint32 from);
    void stepRequested();
    void stopRequested();
    // "Ouvrir une séquence", "Enregistrer la séquence", "Relevé de la dernière lecture".
    void openRequested();
    void saveRequested();
    void playRecordRequested();

private:
    void createControls();
    void createEditActions(const WindowActions& windowActions);
    void connectHandlers();
    // Checks the sequence against the profile at the step duration, and marks its faults.
    void recheckSequence();

    const Sequencer& sequencer_;
    SequenceDocument& document_;
    // The locks last applied: painting follows the editing lock.
    ControlLocks locks_;
    QString PaintValue = QStringLiteral("1");
    BoardProfile profile_;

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
    // The grid's own commands, in its context menu with their keys.
    QAction* ActionCouper = nullptr;       // Ctrl+X
    QAction* ActionCopier = nullptr;       // Ctrl+C
    QAction* ActionColler = nullptr;       // Ctrl+V
    QAction* ActionInsererPas = nullptr;   // Insert
    QAction* ActionSupprimerPas = nullptr; // Ctrl+Delete
    // Continuous play again and again, or from the current step: the menu's alone.
    QAction* ActionLectureBoucle = nullptr;
    QAction* ActionLireAPartir = nullptr;
    QAction* ActionReleve = nullptr; // "Relevé de la dernière lecture"
    // Created on first use.
    PlayRecordDialog* PlayRecordDialog1 = nullptr;
};
