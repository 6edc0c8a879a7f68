// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"
#include "core/ControlLocks.h"
#include "core/PlayRecord.h"
#include "core/Sequencer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class WindowOutput;
class OutputModel;
class PlayRecordDialog;
class SequenceEditor;
class StepGrid;
class QAction;
class QButtonGroup;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The automatic sequencer's panel: the step grid and its editing commands (buttons, keys and
// context menu), the file buttons, the step duration and playback. A step that falls due is put
// on the outputs model and sent.
class SequencerPanel : public QObject {
    Q_OBJECT
public:
    // `window` carries the keys that work anywhere in it, and the file dialogs.
    SequencerPanel(QWidget* client, QWidget& window, Sequencer& sequencer, SequenceEditor& editor,
                   OutputModel& outputs, WindowOutput& output);

    // The panel as one stop of the window's tab order.
    QWidget* area() const;
    // Which of the panel's locks to set: the editing commands' alone follow the history, the
    // selection and the clipboard, which change at every edit.
    enum class LockScope { All, EditingCommands };
    void applyLocks(const ControlLocks& locks, LockScope scope = LockScope::All);
    // Steps of the table are selected in the grid.
    bool stepsSelected() const;
    // Unsaved changes are saved, or dropped, before what is about to replace them; false when
    // the user cancels, or the save does not succeed.
    bool mayDropUnsavedChanges(const QString& beforeWhat);
    // Once the box of a board fault is answered: a continuous play that the fault halted waits
    // on "Arrêt", so it gets the keyboard focus, and Space or Enter ends the play.
    void focusStopIfHalted();
    // A fault halts the play while a step's frame is on its way: the frame went out, so "Pas n°"
    // and the grid show that step before the fault's box, as the outputs already do.
    void showStepOnTheLine();
    // The profile the sequence is checked against, and its names on the grid.
    void setProfile(const BoardProfile& profile);
    // The last continuous play has ended and its record is kept.
    bool playRecorded() const;
    // What the board link reports, taken into the record of a continuous play as it comes.
    void recordAnswer();
    void recordFault(const QString& text);

    // ---- Handlers ----
    void ButtonChoix0Click();
    void ButtonChoix1Click();
    void StringGrid1SelectCell(int ACol, int ARow);
    void ButtonNouveauPasClick();
    void ButtonSupprimerpasClick();
    void ButtonLectureClick();
    // Puts a step due in the sequencer on the outputs and sends it.
    void Sequencer1StepDue(int number, OutputValue value);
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
    void ActionLectureBoucleExecute();
    void ActionLireAPartirExecute();
    void ActionExporterExecute();
    void ActionReleveExecute();

signals:
    // A drag of the pointer over the grid begins: the cells it paints are one edit.
    void paintStrokeStarted();
    // The steps selected in the grid changed, which the editing commands' locks follow.
    void selectionChanged();
    // "Arrêt" ended the playback, whatever mode ran; `halted`: a play a fault had halted.
    void playbackStopped(bool halted);
    // The journal's window is asked for (Ctrl+J, or the grid's menu).
    void journalRequested();
    // "Voies et sécurité…" is asked for (the grid's menu).
    void profileDialogRequested();
    // A play was refused for a fault of the sequence, said in `text` as its box says it.
    void playRefused(const QString& text);

private:
    void createEditActions(QWidget& window);
    void connectHandlers();
    // Runs the save dialog and saves; true once the file is written.
    bool saveSequence();
    QFileDialog* openDialog();
    QFileDialog* saveDialog();
    // Checks the sequence against the profile at the step duration, and marks its faults.
    void recheckSequence();
    // Whether a play from step `from`, `passes` times (0: a loop), keeps the profile's rules;
    // if not, the first fault is said in a box and nothing plays.
    // Continuous play is held to every rule at the step duration; a play one step at a time
    // lasts as long as the user takes, so only two outputs of a group on in one step stop it.
    enum class Pacing { Timed, ByHand };
    bool mayPlay(qint32 from, int passes, Pacing pacing = Pacing::Timed);
    QFileDialog* exportDialog();
    QString pictureTitle(const QString& exportPath) const;
    // The record of a continuous play: begun with it, finished when it ends however it ends.
    void followPlayRecord(Sequencer::Mode mode);
    void finishPlayRecord();
    // Microseconds since the last continuous play was started, on the monotonic clock.
    qint64 playTimeUs() const;

    QWidget& window_;
    Sequencer& sequencer_;
    SequenceEditor& editor_;
    OutputModel& outputs_;
    WindowOutput& output_;
    // The locks last applied: painting follows the editing lock.
    ControlLocks locks_;
    QString PaintValue = QStringLiteral("1");
    // The step whose frame is being written; 0 between steps.
    int stepOnTheLine_ = 0;
    BoardProfile profile_;
    // The last continuous play: started just before the sequencer's timer, so that no step can
    // seem due before it was.
    QElapsedTimer playClock_;
    PlayRecord lastPlay_;
    bool recording_ = false;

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
    QAction* ActionJournal = nullptr;     // Ctrl+J, anywhere in the window
    // Continuous play again and again, or from the current step: the menu's alone.
    QAction* ActionLectureBoucle = nullptr;
    QAction* ActionLireAPartir = nullptr;
    QAction* ActionVoiesSecurite = nullptr; // "Voies et sécurité…", the board profile's dialog
    QAction* ActionExporter = nullptr;      // Ctrl+E, anywhere in the window
    QAction* ActionReleve = nullptr;        // "Relevé de la dernière lecture"
    // Created on first use, and kept so that each proposes the name last chosen in it; building a
    // file dialog would otherwise weigh on start-up.
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* ExportDialog1 = nullptr;
    PlayRecordDialog* PlayRecordDialog1 = nullptr;
};
