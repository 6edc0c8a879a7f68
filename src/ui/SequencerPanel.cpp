// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SequencerPanel.h"

#include "core/BoardProfileInUse.h"
#include "core/DurableFile.h"
#include "core/DurationText.h"
#include "core/LaneSvg.h"
#include "core/OutputModel.h"
#include "core/SequenceCheck.h"
#include "core/SequenceFile.h"
#include "core/SequenceSave.h"
#include "core/Sequencer.h"
#include "core/VcdWriter.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorBoxes.h"
#include "ui/FaultWords.h"
#include "ui/FileChoice.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/PlayRecordDialog.h"
#include "ui/QuitConfirmation.h"
#include "ui/SendOutputs.h"
#include "ui/SequenceEditor.h"
#include "ui/StepGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace {

constexpr qint32 ShortestDuration = 100;

// The box of a refused file; the caption's number tells which rule the file breaks.
void showRefusal(SequenceFile::Verdict verdict) {
    showErrorBox(QStringLiteral("Fichier non valide"), SequenceFile::refusalCaption(verdict));
}

// The same for clipboard text that is not steps: it came from no file.
void showPasteRefusal(SequenceFile::Verdict verdict) {
    showErrorBox(QStringLiteral("Le texte du presse-papiers n'est pas une suite de pas valide."),
                 SequenceFile::refusalCaption(verdict));
}

// Steps that would not fit in the table change nothing, and the user is told how many would.
void showNoRoom(qint32 stepCount) {
    const qint32 room = StepTable::MaxSteps - stepCount;
    showErrorBox(room > 0 ? QStringLiteral("Il reste de la place pour %1 pas.").arg(room)
                          : QStringLiteral("La séquence a déjà %1 pas.").arg(StepTable::MaxSteps),
                 QStringLiteral("Erreur"));
}

} // namespace

SequencerPanel::SequencerPanel(QWidget* client, QWidget& window, Sequencer& sequencer,
                               SequenceEditor& editor, OutputModel& outputs, WindowOutput& output)
    : window_(window), sequencer_(sequencer), editor_(editor), outputs_(outputs), output_(output) {
    place(GroupBoxSequenceur, "GroupBoxSequenceur", client, 8, 312, 681, 273,
          QStringLiteral("Séquenceur automatique"));
    QGroupBox* panel = GroupBoxSequenceur;
    fillBackground(panel, tooltipBackColour());

    // Created in tab order.
    place(StringGrid1, "StringGrid1", panel, 10, 15, 655, 178, std::as_const(sequencer_));
    place(ButtonOuvrir, "ButtonOuvrir", panel, 552, 200, 121, 25,
          QStringLiteral("Ouvrir une séquence"));
    place(ButtonEnregistrer, "ButtonEnregistrer", panel, 552, 232, 121, 25,
          QStringLiteral("Enregistrer la séquence"));
    place(ButtonChoix0, "ButtonChoix0", panel, 8, 200, 33, 25, QStringLiteral("0"));
    place(ButtonChoix1, "ButtonChoix1", panel, 8, 232, 33, 25, QStringLiteral("1"));
    // The paint button of the value that cells receive shows pressed.
    ButtonChoixGroup = new QButtonGroup(panel);
    for (QPushButton* button : {ButtonChoix0, ButtonChoix1}) {
        button->setCheckable(true);
        ButtonChoixGroup->addButton(button);
    }
    (PaintValue == QLatin1String("0") ? ButtonChoix0 : ButtonChoix1)->setChecked(true);
    place(EditPas, "EditPas", panel, 424, 232, 49, 21, QStringLiteral("1000"));
    place(ButtonLecture, "ButtonLecture", panel, 208, 200, 105, 25,
          QStringLiteral("Lecture continue"));
    place(Buttonpasapas, "Buttonpasapas", panel, 208, 232, 105, 25,
          QStringLiteral("Lecture pas à pas"));
    place(ButtonNouveauPas, "ButtonNouveauPas", panel, 56, 200, 129, 25,
          QStringLiteral("Nouveau pas"));
    place(ButtonSupprimerpas, "ButtonSupprimerpas", panel, 56, 232, 129, 25,
          QStringLiteral("Supprimer le dernier pas"));
    place(ButtonStop, "ButtonStop", panel, 320, 200, 73, 25, QStringLiteral("Arrêt"));
    place(EditPasnumero, "EditPasnumero", panel, 488, 200, 49, 21, QStringLiteral("1"));
    EditPasnumero->setReadOnly(true);
    place(ButtonValidationDuree, "ButtonValidationDuree", panel, 480, 232, 65, 25,
          QStringLiteral("Validation"));
    place(LabelPas, "LabelPas", panel, 320, 236, 94, 13, QStringLiteral("Durée d'un pas (ms)"));
    place(Label3, "Label3", panel, 448, 204, 31, 13, QStringLiteral("Pas n°"));
    createEditActions(window);
    // The buttons follow the panel's locks; their keys work without the board.
    ButtonOuvrir->setToolTip(QStringLiteral("Ctrl+O ouvre une séquence, même sans la carte."));
    ButtonEnregistrer->setToolTip(
        QStringLiteral("Ctrl+S enregistre la séquence, même sans la carte."));

    // For screen readers.
    StringGrid1->setAccessibleName(QStringLiteral("Table des pas"));
    for (QPushButton* paint : {ButtonChoix0, ButtonChoix1})
        namePaintButton(paint);
    ButtonValidationDuree->setAccessibleName(QStringLiteral("Validation de la durée d'un pas"));
    nameByCaption(LabelPas, EditPas);
    nameByCaption(Label3, EditPasnumero);

    connectHandlers();
}

// The panel's own controls; what they mean to the rest of the window goes out as signals.
void SequencerPanel::connectHandlers() {
    const auto onClick = [this](QPushButton* button, void (SequencerPanel::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    const auto onTrigger = [this](QAction* action, void (SequencerPanel::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    onClick(ButtonChoix0, &SequencerPanel::ButtonChoix0Click);
    onClick(ButtonChoix1, &SequencerPanel::ButtonChoix1Click);
    for (QPushButton* paint : {ButtonChoix0, ButtonChoix1})
        connect(paint, &QAbstractButton::toggled, this, [paint] { namePaintButton(paint); });
    onClick(ButtonNouveauPas, &SequencerPanel::ButtonNouveauPasClick);
    onClick(ButtonSupprimerpas, &SequencerPanel::ButtonSupprimerpasClick);
    onClick(ButtonLecture, &SequencerPanel::ButtonLectureClick);
    onClick(Buttonpasapas, &SequencerPanel::ButtonpasapasClick);
    onClick(ButtonStop, &SequencerPanel::ButtonStopClick);
    onClick(ButtonValidationDuree, &SequencerPanel::ButtonValidationDureeClick);
    onClick(ButtonOuvrir, &SequencerPanel::ButtonOuvrirClick);
    onClick(ButtonEnregistrer, &SequencerPanel::ButtonEnregistrerClick);
    connect(StringGrid1, &StepGrid::strokeStarted, this, &SequencerPanel::paintStrokeStarted);
    connect(StringGrid1, &StepGrid::selectCell, this,
            guarded([this](int col, int row) { StringGrid1SelectCell(col, row); }));
    onTrigger(ActionAnnuler, &SequencerPanel::ActionAnnulerExecute);
    onTrigger(ActionRetablir, &SequencerPanel::ActionRetablirExecute);
    onTrigger(ActionCouper, &SequencerPanel::ActionCouperExecute);
    onTrigger(ActionCopier, &SequencerPanel::ActionCopierExecute);
    onTrigger(ActionColler, &SequencerPanel::ActionCollerExecute);
    onTrigger(ActionInsererPas, &SequencerPanel::ActionInsererPasExecute);
    onTrigger(ActionSupprimerPas, &SequencerPanel::ActionSupprimerPasExecute);
    onTrigger(ActionOuvrir, &SequencerPanel::ButtonOuvrirClick);
    onTrigger(ActionEnregistrer, &SequencerPanel::ButtonEnregistrerClick);
    connect(ActionJournal, &QAction::triggered, this, &SequencerPanel::journalRequested);
    onTrigger(ActionLectureBoucle, &SequencerPanel::ActionLectureBoucleExecute);
    onTrigger(ActionLireAPartir, &SequencerPanel::ActionLireAPartirExecute);
    connect(ActionVoiesSecurite, &QAction::triggered, this,
            &SequencerPanel::profileDialogRequested);
    // Every edit of the table is checked again; a drag paints one cell at a time.
    connect(&sequencer_, &Sequencer::cellChanged, this, [this] { recheckSequence(); });
    connect(&sequencer_, &Sequencer::tableChanged, this, [this] { recheckSequence(); });
    onTrigger(ActionExporter, &SequencerPanel::ActionExporterExecute);
    onTrigger(ActionReleve, &SequencerPanel::ActionReleveExecute);
    QItemSelectionModel* selection = StringGrid1->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &SequencerPanel::selectionChanged);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            &SequencerPanel::selectionChanged);
}

QWidget* SequencerPanel::area() const {
    return GroupBoxSequenceur;
}

void SequencerPanel::createEditActions(QWidget& window) {
    QWidget* const all = &window;
    const auto action = [all](QAction*& member, const char* name, const QString& text,
                              const QList<QKeySequence>& keys, QWidget* owner) {
        member = new QAction(text, all);
        member->setObjectName(QString::fromLatin1(name));
        member->setShortcuts(keys);
        // The keys work where the action's owner is: the grid, or the whole window.
        member->setShortcutContext(owner == all ? Qt::WindowShortcut
                                                : Qt::WidgetWithChildrenShortcut);
        owner->addAction(member);
    };
    action(ActionAnnuler, "ActionAnnuler", QStringLiteral("Annuler"), {QKeySequence::Undo}, all);
    action(ActionRetablir, "ActionRetablir", QStringLiteral("Rétablir"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
           all);
    action(ActionCouper, "ActionCouper", QStringLiteral("Couper"), {QKeySequence::Cut},
           StringGrid1);
    action(ActionCopier, "ActionCopier", QStringLiteral("Copier"), {QKeySequence::Copy},
           StringGrid1);
    action(ActionColler, "ActionColler", QStringLiteral("Coller"), {QKeySequence::Paste},
           StringGrid1);
    action(ActionInsererPas, "ActionInsererPas", QStringLiteral("Insérer un pas"),
           {QKeySequence(Qt::Key_Insert)}, StringGrid1);
    action(ActionSupprimerPas, "ActionSupprimerPas", QStringLiteral("Supprimer les pas"),
           {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, StringGrid1);
    action(ActionOuvrir, "ActionOuvrir", ButtonOuvrir->text(), {QKeySequence::Open}, all);
    action(ActionEnregistrer, "ActionEnregistrer", ButtonEnregistrer->text(), {QKeySequence::Save},
           all);
    action(ActionJournal, "ActionJournal", QStringLiteral("Journal"),
           {QKeySequence(Qt::CTRL | Qt::Key_J)}, all);
    action(ActionLectureBoucle, "ActionLectureBoucle", QStringLiteral("Lecture en boucle"), {},
           StringGrid1);
    action(ActionLireAPartir, "ActionLireAPartir", QStringLiteral("Lire à partir de ce pas"), {},
           StringGrid1);
    action(ActionVoiesSecurite, "ActionVoiesSecurite", QStringLiteral("Voies et sécurité…"), {},
           StringGrid1);
    action(ActionExporter, "ActionExporter", QStringLiteral("Exporter…"),
           {QKeySequence(Qt::CTRL | Qt::Key_E)}, all);
    action(ActionReleve, "ActionReleve", QStringLiteral("Relevé de la dernière lecture"), {},
           StringGrid1);

    // The grid's menu: the window's undo and redo first, then the grid's own commands.
    const auto separator = [all] {
        auto* line = new QAction(all);
        line->setSeparator(true);
        return line;
    };
    StringGrid1->insertActions(ActionCouper, {ActionAnnuler, ActionRetablir, separator()});
    StringGrid1->insertAction(ActionInsererPas, separator());
    StringGrid1->insertAction(ActionLectureBoucle, separator());
    StringGrid1->addActions({separator(), ActionJournal});
    StringGrid1->insertAction(ActionVoiesSecurite, separator());
    // The table and the last play, as files for the tools of the bench.
    StringGrid1->addActions({separator(), ActionExporter, ActionReleve});
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void SequencerPanel::applyLocks(const ControlLocks& locks, LockScope scope) {
    if (scope == LockScope::All) {
        locks_ = locks;
        GroupBoxSequenceur->setEnabled(locks.sequencerPanel);
        for (QWidget* control :
             {ButtonLecture, ButtonChoix0, ButtonChoix1, ButtonNouveauPas, ButtonSupprimerpas,
              ButtonValidationDuree, ButtonOuvrir, ButtonEnregistrer})
            control->setEnabled(locks.sequenceEditing);
        Buttonpasapas->setEnabled(locks.stepByStep);
        // They start a continuous play, as "Lecture continue" does.
        ActionLectureBoucle->setEnabled(locks.sequenceEditing);
        ActionLireAPartir->setEnabled(locks.sequenceEditing);
        // The rules change between plays, not during one.
        ActionVoiesSecurite->setEnabled(locks.sequenceEditing);
    }
    ActionAnnuler->setEnabled(locks.undo);
    ActionRetablir->setEnabled(locks.redo);
    ActionCouper->setEnabled(locks.cut);
    ActionCopier->setEnabled(locks.copy);
    ActionColler->setEnabled(locks.paste);
    ActionInsererPas->setEnabled(locks.insertStep);
    ActionSupprimerPas->setEnabled(locks.deleteSteps);
    ActionOuvrir->setEnabled(locks.openFile);
    ActionEnregistrer->setEnabled(locks.saveFile);
    ActionExporter->setEnabled(locks.exportFile);
    ActionReleve->setEnabled(locks.playRecord);
}

bool SequencerPanel::stepsSelected() const {
    const std::vector<qint32> selected = StringGrid1->selectedSteps();
    return !selected.empty() && selected.front() <= sequencer_.stepCount();
}

void SequencerPanel::showStepOnTheLine() {
    if (stepOnTheLine_ == 0)
        return;
    EditPasnumero->setText(QString::number(stepOnTheLine_));
    StringGrid1->setPlayingStep(stepOnTheLine_);
}

void SequencerPanel::setProfile(const BoardProfile& profile) {
    profile_ = profile;
    StringGrid1->showChannelNames(profile_);
    recheckSequence();
}

void SequencerPanel::recheckSequence() {
    // Without a profile nothing is ever marked, and the table need not be read.
    if (profile_.isEmpty()) {
        StringGrid1->showFaults({}, profile_);
        return;
    }
    StringGrid1->showFaults(checkSequence(sequencer_.table().steps(sequencer_.stepCount()),
                                          profile_, sequencer_.stepDuration()),
                            profile_);
}

bool SequencerPanel::mayPlay(qint32 from, int passes, Pacing pacing) {
    if (profile_.isEmpty())
        return true;
    std::vector<StepTable::Step> steps = sequencer_.table().steps(sequencer_.stepCount());
    const qint32 skipped = qBound(1, from, qint32(steps.size())) - 1;
    steps.erase(steps.begin(), steps.begin() + skipped);
    std::vector<SequenceFault> faults =
        checkSequence(steps, profile_, sequencer_.stepDuration(), passes);
    if (pacing == Pacing::ByHand)
        std::erase_if(faults, [](const SequenceFault& fault) {
            return fault.kind != SequenceFault::Kind::SameGroup;
        });
    if (faults.empty())
        return true;
    // Numbered as the grid numbers the steps, whatever step the play starts from.
    SequenceFault first = faults.front();
    first.step += skipped;
    first.lastStep += skipped;
    const QString text = withChannelNames(first.text(), profile_);
    emit playRefused(text);
    showErrorBox(text, QStringLiteral("Erreur"));
    return false;
}

void SequencerPanel::focusStopIfHalted() {
    if (sequencer_.mode() == Sequencer::Mode::Halted && locks_.sequencerPanel)
        ButtonStop->setFocus(Qt::OtherFocusReason);
}

bool SequencerPanel::mayDropUnsavedChanges(const QString& beforeWhat) {
    if (!editor_.hasUnsavedChanges())
        return true;
    switch (askAboutUnsavedChanges(&window_, beforeWhat)) {
    case UnsavedChanges::Save:
        return saveSequence();
    case UnsavedChanges::Discard:
        return true;
    case UnsavedChanges::Cancel:
        return false;
    }
    return false;
}

QFileDialog* SequencerPanel::openDialog() {
    if (!OpenDialog1)
        OpenDialog1 = createFileDialog(&window_, "OpenDialog1", QFileDialog::AcceptOpen);
    return OpenDialog1;
}

QFileDialog* SequencerPanel::exportDialog() {
    if (!ExportDialog1) {
        ExportDialog1 = createFileDialog(&window_, "ExportDialog1", QFileDialog::AcceptSave);
        ExportDialog1->setNameFilters(exportFilters());
        // Asked once the suffix is known, with the program's own box.
        ExportDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return ExportDialog1;
}

QFileDialog* SequencerPanel::saveDialog() {
    if (!SaveDialog1)
        SaveDialog1 = createFileDialog(&window_, "SaveDialog1", QFileDialog::AcceptSave);
    return SaveDialog1;
}

void SequencerPanel::ButtonChoix0Click() {
    PaintValue = QStringLiteral("0");
}

void SequencerPanel::ButtonChoix1Click() {
    PaintValue = QStringLiteral("1");
}

void SequencerPanel::StringGrid1SelectCell(int ACol, int ARow) {
    if (locks_.sequenceEditing)
        editor_.paintCell(ACol, ARow, PaintValue);
}

void SequencerPanel::ButtonNouveauPasClick() {
    if (!sequencer_.hasRoomFor(1)) {
        showNoRoom(sequencer_.stepCount());
        return;
    }
    editor_.appendStep();
    StringGrid1->scrollToRow(sequencer_.stepCount());
}

void SequencerPanel::ButtonSupprimerpasClick() {
    editor_.removeLastStep();
}

void SequencerPanel::ActionAnnulerExecute() {
    editor_.undoStack().undo();
}

void SequencerPanel::ActionRetablirExecute() {
    editor_.undoStack().redo();
}

void SequencerPanel::ActionCopierExecute() {
    const std::vector<StepTable::Step> steps = sequencer_.steps(StringGrid1->selectedSteps());
    if (!steps.empty())
        QGuiApplication::clipboard()->setText(SequenceFile::text(steps));
}

void SequencerPanel::ActionCouperExecute() {
    ActionCopierExecute();
    ActionSupprimerPasExecute();
}

void SequencerPanel::ActionCollerExecute() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    const SequenceFile::ReadResult read = SequenceFile::parseText(text.toUtf8());
    if (read.verdict != SequenceFile::Verdict::Valid) {
        showPasteRefusal(read.verdict);
        return;
    }
    if (!editor_.insertSteps(StringGrid1->currentRow(), read.steps))
        showNoRoom(sequencer_.stepCount());
}

void SequencerPanel::ActionInsererPasExecute() {
    if (!editor_.insertSteps(StringGrid1->currentRow(), {StepTable::Step{}}))
        showNoRoom(sequencer_.stepCount());
}

void SequencerPanel::ActionSupprimerPasExecute() {
    editor_.deleteSteps(StringGrid1->selectedSteps());
    // The steps that were selected are gone: what stands in their rows is not selected.
    StringGrid1->setCurrentRow(StringGrid1->currentRow());
}

void SequencerPanel::Sequencer1SequenceEnded() {
    // The play ends here, at the last step's end, not once the box has been answered.
    finishPlayRecord();
    showErrorBox(sequenceEndText(), QStringLiteral("Avertissement"));
}

void SequencerPanel::Sequencer1ModeChanged(Sequencer::Mode mode) {
    followPlayRecord(mode);
    if (mode == Sequencer::Mode::Idle)
        StringGrid1->setPlayingStep(0);
}

void SequencerPanel::Sequencer1StepDue(int number, OutputValue value) {
    // Step by step, the step number is shown before the frame goes out; in continuous play, once
    // it has gone.
    const bool stepByStep = sequencer_.mode() == Sequencer::Mode::StepByStep;
    outputs_.setValue(value);
    if (stepByStep)
        EditPasnumero->setText(QString::number(number));
    stepOnTheLine_ = number;
    // The step is sent now: what the write itself takes belongs to the board's answer time. It
    // is recorded before the write, inside which a fault's box can halt the play: the frame
    // goes out all the same.
    if (recording_ && sequencer_.mode() == Sequencer::Mode::Continuous) {
        // The steps of a continuous play are each due a step duration after the one before,
        // the first a step duration after the start.
        const qint64 due = (lastPlay_.steps() + 1) * qint64(lastPlay_.stepMs()) * 1000;
        lastPlay_.stepSent(due, playTimeUs(), value);
    }
    try {
        const QString refusal = SendOutputs(output_, value);
        stepOnTheLine_ = 0;
        if (!refusal.isEmpty()) {
            // Checked as the play started; the guard still has the last word on each frame.
            sequencer_.abortStep();
            showErrorBox(
                QStringLiteral("Pas %1 : %2").arg(number).arg(withChannelNames(refusal, profile_)),
                QStringLiteral("Erreur"));
            return;
        }
    } catch (...) {
        stepOnTheLine_ = 0;
        recordFault(QStringLiteral("La trame du pas %1 n'a pas pu être écrite.").arg(number));
        // A frame that could not be written ends a continuous playback: no further tick comes.
        sequencer_.abortStep();
        throw;
    }
    if (!stepByStep)
        EditPasnumero->setText(QString::number(number));
    StringGrid1->setPlayingStep(number);
}

void SequencerPanel::ButtonLectureClick() {
    if (!mayPlay(1, 1))
        return;
    playClock_.start();
    sequencer_.startContinuous();
}

void SequencerPanel::ActionLectureBoucleExecute() {
    // Its last step is followed by its first, which the check must hold to the rules too.
    if (!mayPlay(1, 0))
        return;
    playClock_.start();
    sequencer_.startLoop();
}

void SequencerPanel::ActionLireAPartirExecute() {
    const std::vector<qint32> selected = StringGrid1->selectedSteps();
    const qint32 from = selected.empty() ? 1 : selected.front();
    if (!mayPlay(from, 1))
        return;
    playClock_.start();
    sequencer_.startContinuousFrom(from);
}

qint64 SequencerPanel::playTimeUs() const {
    return playClock_.isValid() ? playClock_.nsecsElapsed() / 1000 : 0;
}

void SequencerPanel::followPlayRecord(Sequencer::Mode mode) {
    const bool playing = mode == Sequencer::Mode::Continuous;
    if (playing && !recording_) {
        if (!playClock_.isValid())
            playClock_.start();
        lastPlay_ = PlayRecord(sequencer_.stepDuration(), outputs_.effectiveValue());
        recording_ = true;
    } else if (!playing) {
        finishPlayRecord();
    }
}

void SequencerPanel::finishPlayRecord() {
    if (!recording_)
        return;
    lastPlay_.finish(playTimeUs());
    recording_ = false;
}

bool SequencerPanel::playRecorded() const {
    return lastPlay_.isFinished();
}

void SequencerPanel::recordAnswer() {
    if (recording_)
        lastPlay_.answered(playTimeUs());
}

void SequencerPanel::recordFault(const QString& text) {
    if (recording_)
        lastPlay_.fault(playTimeUs(), text);
}

QString SequencerPanel::pictureTitle(const QString& exportPath) const {
    // The sequence's name, as the command line titles its picture; a table never saved has
    // none, and the picture's own name says what it is.
    const QString sequence = editor_.fileName();
    return sequence.isEmpty() ? QFileInfo(exportPath).fileName() : sequence;
}

void SequencerPanel::ActionExporterExecute() {
    QFileDialog* dialog = exportDialog();
    QString path = chooseFile(dialog);
    if (path.isEmpty())
        return;
    const ExportFormat format = exportFormatFor(path, dialog->selectedNameFilter());
    // The table as it stands, at the step duration in use (not one typed and not yet validated).
    const std::vector<StepTable::Step> steps = sequencer_.table().steps(sequencer_.stepCount());
    const int stepMs = sequencer_.stepDuration();
    const QByteArray content = format == ExportFormat::Svg
                                   ? laneSvg(steps, stepMs, pictureTitle(path))
                                   : plannedVcd(steps, stepMs);
    writeChosenFile(&window_, path, content, editor_.filePath());
}

void SequencerPanel::ActionReleveExecute() {
    if (!lastPlay_.isFinished())
        return;
    if (!PlayRecordDialog1)
        PlayRecordDialog1 = new PlayRecordDialog(&window_);
    PlayRecordDialog1->showRecord(lastPlay_, editor_.filePath());
}

void SequencerPanel::ButtonpasapasClick() {
    // Checked as the play starts; the maximum on-time is the guard's to keep, step by step.
    if (sequencer_.mode() == Sequencer::Mode::Idle && !mayPlay(1, 1, Pacing::ByHand))
        return;
    sequencer_.playNextStep();
}

void SequencerPanel::ButtonStopClick() {
    const bool halted = sequencer_.mode() == Sequencer::Mode::Halted;
    sequencer_.stop();
    emit playbackStopped(halted);
}

void SequencerPanel::ButtonValidationDureeClick() {
    const std::optional<qint32> typed = durationFromText(EditPas->text());
    if (!typed) {
        showErrorBox(QStringLiteral("Valeur non valide !"), QStringLiteral("Erreur"));
        EditPas->setText(QString::number(Sequencer::DefaultStepDuration));
        sequencer_.setStepDuration(Sequencer::DefaultStepDuration);
        recheckSequence();
        return;
    }
    qint32 duration = *typed;
    if (duration < ShortestDuration) {
        showErrorBox(QStringLiteral("La durée doit être supérieure à 100 ms !"),
                     QStringLiteral("Erreur"));
        duration = ShortestDuration;
    }
    // The field shows the duration in use in its plain form.
    EditPas->setText(QString::number(duration));
    sequencer_.setStepDuration(duration);
    recheckSequence();
}

void SequencerPanel::ButtonOuvrirClick() {
    if (!mayDropUnsavedChanges(
            QStringLiteral("Voulez-vous l'enregistrer avant d'en ouvrir une autre ?")))
        return;
    const QString path = chooseFile(openDialog());
    if (path.isEmpty())
        return;

    const SequenceFile::ReadResult read = SequenceFile::read(path);
    if (read.verdict == SequenceFile::Verdict::Failed) {
        showErrorBox(QStringLiteral("Impossible d'exécuter l'une des opérations suivantes :\n"
                                    "Ouvrir, Rechercher, Lire, Fermer."),
                     SequenceFile::refusalCaption(read.verdict));
        return;
    }

    // A file that is refused leaves the table as it was: the steps on screen may be the only
    // copy of the user's work.
    if (read.verdict != SequenceFile::Verdict::Valid) {
        showRefusal(read.verdict);
        return;
    }
    editor_.loaded(read.steps, path);
    StringGrid1->setCurrentRow(1);
}

void SequencerPanel::ButtonEnregistrerClick() {
    saveSequence();
}

bool SequencerPanel::saveSequence() {
    QFileDialog* dialog = saveDialog();
    // The file that is open is saved over without a question; any other that exists is asked
    // about here, by its name.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // The file that is open is proposed, folder and name, rather than the name last chosen in
    // the dialog, which may belong to another file by now.
    const QString openFile = editor_.filePath();
    if (!openFile.isEmpty())
        dialog->selectFile(QFileInfo(openFile).absoluteFilePath());
    const QString path = chooseFile(dialog);
    if (path.isEmpty())
        return false;
    const bool replacesAnother =
        QFileInfo::exists(path) && (openFile.isEmpty() || !sameFileOnDisk(path, openFile));
    if (replacesAnother && !confirmReplace(&window_, QFileInfo(path).fileName()))
        return false;

    const QByteArray content =
        SequenceFile::write(sequencer_.table().steps(sequencer_.stepCount()));
    switch (SequenceFile::save(path, content)) {
    case SequenceFile::SaveFailure::None:
        editor_.saved(path);
        return true;
    case SequenceFile::SaveFailure::Write:
        showErrorBox(QStringLiteral("Impossible d'enregistrer la séquence dans le fichier :\n%1")
                         .arg(QDir::toNativeSeparators(path)),
                     QStringLiteral("Erreur 31"));
        return false;
    case SequenceFile::SaveFailure::Backup:
        showErrorBox(QStringLiteral("Impossible de créer la copie de sauvegarde :\n%1\n"
                                    "La séquence n'a pas été enregistrée.")
                         .arg(QDir::toNativeSeparators(SequenceFile::backupPath(path))),
                     QStringLiteral("Erreur 32"));
        return false;
    }
    return false;
}
