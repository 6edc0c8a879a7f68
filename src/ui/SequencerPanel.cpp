// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SequencerPanel.h"

#include "core/DurationText.h"
#include "core/SequenceCheck.h"
#include "core/SequenceFile.h"
#include "core/Sequencer.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorBoxes.h"
#include "ui/FaultWords.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/PlayRecordDialog.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Builds the sequencer's panel and turns clicks, keys and menu entries into calls on the document
// or signals for the window. Construction creates the controls, then the actions, then the
// connections, since each stage uses pointers filled by the one before. Edits reach the table
// through the document, and the sequencer's change signals bring them back as a new check of the
// faults shown in the grid. The locks last applied in full stay in `locks_`, which painting and
// the focus on "Arrêt" consult. ShortestDuration is the floor, in milliseconds, applied when a
// duration is validated.
constexpr qint32 ShortestDuration = 100;

// Clipboard text that is not steps: the caption's number tells which rule it breaks.
void showPasteRefusal(SequenceFile::Verdict verdict) {
    showErrorBox(QStringLiteral("Le texte du presse-papiers n'est pas une suite de pas valide."),
                 SequenceFile::refusalCaption(verdict));
}

// Steps that would not fit in the table change nothing, and the user is told how many would.
void showNoRoom(qint32 stepCount) {
    // Pasting 5 steps with 3 places left reports 3; with none left, the box gives the table's full
    // size instead of a room of 0.
    const qint32 room = StepTable::MaxSteps - stepCount;
    showErrorBox(room > 0 ? QStringLiteral("Il reste de la place pour %1 pas.").arg(room)
                          : QStringLiteral("La séquence a déjà %1 pas.").arg(StepTable::MaxSteps),
                 QStringLiteral("Erreur"));
}

} // namespace

SequencerPanel::SequencerPanel(const Sequencer& sequencer, SequenceDocument& document,
                               const WindowActions& windowActions, QWidget* parent)
    : QGroupBox(QStringLiteral("Séquenceur automatique"), parent), sequencer_(sequencer),
      document_(document) {
    setObjectName(QStringLiteral("GroupBoxSequenceur"));
    setGeometry(8, 312, 681, 273);
    fillBackground(this, tooltipBackColour());
    createControls();
    createEditActions(windowActions);
    connectHandlers();
}

void SequencerPanel::createControls() {
    // Created in tab order.
    place(StringGrid1, "StringGrid1", this, 10, 15, 655, 178, sequencer_);
    place(ButtonOuvrir, "ButtonOuvrir", this, 552, 200, 121, 25,
          QStringLiteral("Ouvrir une séquence"));
    place(ButtonEnregistrer, "ButtonEnregistrer", this, 552, 232, 121, 25,
          QStringLiteral("Enregistrer la séquence"));
    place(ButtonChoix0, "ButtonChoix0", this, 8, 200, 33, 25, QStringLiteral("0"));
    place(ButtonChoix1, "ButtonChoix1", this, 8, 232, 33, 25, QStringLiteral("1"));
    // The paint button of the value that cells receive shows pressed.
    ButtonChoixGroup = new QButtonGroup(this);
    // A QButtonGroup is exclusive by default, so checking one button unchecks the other. The first
    // one checked is derived from PaintValue, so that the button shown pressed and the value
    // painted agree from the start.
    for (QPushButton* button : {ButtonChoix0, ButtonChoix1}) {
        button->setCheckable(true);
        ButtonChoixGroup->addButton(button);
    }
    (PaintValue == QLatin1String("0") ? ButtonChoix0 : ButtonChoix1)->setChecked(true);
    // Typing here changes nothing by itself: the panel passes a duration to the document only in
    // ButtonValidationDureeClick.
    place(EditPas, "EditPas", this, 424, 232, 49, 21, QStringLiteral("1000"));
    place(ButtonLecture, "ButtonLecture", this, 208, 200, 105, 25,
          QStringLiteral("Lecture continue"));
    place(Buttonpasapas, "Buttonpasapas", this, 208, 232, 105, 25,
          QStringLiteral("Lecture pas à pas"));
    place(ButtonNouveauPas, "ButtonNouveauPas", this, 56, 200, 129, 25,
          QStringLiteral("Nouveau pas"));
    place(ButtonSupprimerpas, "ButtonSupprimerpas", this, 56, 232, 129, 25,
          QStringLiteral("Supprimer le dernier pas"));
    place(ButtonStop, "ButtonStop", this, 320, 200, 73, 25, QStringLiteral("Arrêt"));
    place(EditPasnumero, "EditPasnumero", this, 488, 200, 49, 21, QStringLiteral("1"));
    EditPasnumero->setReadOnly(true);
    place(ButtonValidationDuree, "ButtonValidationDuree", this, 480, 232, 65, 25,
          QStringLiteral("Validation"));
    place(LabelPas, "LabelPas", this, 320, 236, 94, 13, QStringLiteral("Durée d'un pas (ms)"));
    place(Label3, "Label3", this, 448, 204, 31, 13, QStringLiteral("Pas n°"));
    // The buttons follow the panel's locks; their keys work without the board.
    ButtonOuvrir->setToolTip(QStringLiteral("Ctrl+O ouvre une séquence, même sans la carte."));
    ButtonEnregistrer->setToolTip(
        QStringLiteral("Ctrl+S enregistre la séquence, même sans la carte."));

    // For screen readers.
    StringGrid1->setAccessibleName(QStringLiteral("Table des pas"));
    // Named once here because the toggled connections, which keep the names up to date, are made
    // later in connectHandlers.
    for (QPushButton* paint : {ButtonChoix0, ButtonChoix1})
        namePaintButton(paint);
    ButtonValidationDuree->setAccessibleName(QStringLiteral("Validation de la durée d'un pas"));
    nameByCaption(LabelPas, EditPas);
    nameByCaption(Label3, EditPasnumero);
}

// The panel's own controls; what they mean to the rest of the window goes out as signals.
void SequencerPanel::connectHandlers() {
    // The handlers are member functions wrapped by std::mem_fn, hence the call with `this`. The
    // lambda takes no argument, so the checked flag that clicked carries is dropped, and each
    // handler runs inside runGuarded.
    const auto onClick = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runGuarded([&] { handler(this); }); });
    };
    const auto onTrigger = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runGuarded([&] { handler(this); }); });
    };
    onClick(ButtonChoix0, std::mem_fn(&SequencerPanel::ButtonChoix0Click));
    onClick(ButtonChoix1, std::mem_fn(&SequencerPanel::ButtonChoix1Click));
    // Checking one paint button unchecks the other and toggled fires for both, so both names are
    // refreshed; clicked would reach only the button pressed.
    for (QPushButton* paint : {ButtonChoix0, ButtonChoix1})
        connect(paint, &QAbstractButton::toggled, this, [paint] { namePaintButton(paint); });
    onClick(ButtonNouveauPas, std::mem_fn(&SequencerPanel::ButtonNouveauPasClick));
    onClick(ButtonSupprimerpas, std::mem_fn(&SequencerPanel::ButtonSupprimerpasClick));
    onClick(ButtonLecture, std::mem_fn(&SequencerPanel::ButtonLectureClick));
    onClick(Buttonpasapas, std::mem_fn(&SequencerPanel::ButtonpasapasClick));
    onClick(ButtonStop, std::mem_fn(&SequencerPanel::ButtonStopClick));
    onClick(ButtonValidationDuree, std::mem_fn(&SequencerPanel::ButtonValidationDureeClick));
    onClick(ButtonOuvrir, std::mem_fn(&SequencerPanel::ButtonOuvrirClick));
    onClick(ButtonEnregistrer, std::mem_fn(&SequencerPanel::ButtonEnregistrerClick));
    // The stroke must start before its first cell is painted, or that cell would belong to the
    // previous stroke and be undone with it. It goes straight to the document, even while editing
    // is locked: that only advances the stroke number, since StringGrid1SelectCell then paints
    // nothing.
    connect(StringGrid1, &StepGrid::strokeStarted, &document_, &SequenceDocument::startStroke);
    connect(StringGrid1, &StepGrid::selectCell, this,
            guarded([this](int col, int row) { StringGrid1SelectCell(col, row); }));
    onTrigger(ActionCouper, std::mem_fn(&SequencerPanel::ActionCouperExecute));
    onTrigger(ActionCopier, std::mem_fn(&SequencerPanel::ActionCopierExecute));
    onTrigger(ActionColler, std::mem_fn(&SequencerPanel::ActionCollerExecute));
    onTrigger(ActionInsererPas, std::mem_fn(&SequencerPanel::ActionInsererPasExecute));
    onTrigger(ActionSupprimerPas, std::mem_fn(&SequencerPanel::ActionSupprimerPasExecute));
    onTrigger(ActionLectureBoucle, std::mem_fn(&SequencerPanel::ActionLectureBoucleExecute));
    onTrigger(ActionLireAPartir, std::mem_fn(&SequencerPanel::ActionLireAPartirExecute));
    onTrigger(ActionReleve, std::mem_fn(&SequencerPanel::ActionReleveExecute));
    // Every edit of the table is checked again; a drag paints one cell at a time.
    connect(&sequencer_, &Sequencer::cellChanged, this, [this] { recheckSequence(); });
    connect(&sequencer_, &Sequencer::tableChanged, this, [this] { recheckSequence(); });
    // Step rows count from 1, so a loaded file starts at its first step rather than at the row
    // where the previous table was left.
    connect(&document_, &SequenceDocument::opened, this, [this] { StringGrid1->setCurrentRow(1); });
    QItemSelectionModel* selection = StringGrid1->selectionModel();
    // Both signals are needed: the current row can move while the selection stays the same, and
    // pasting and inserting go by the current row, whereas copying and deleting go by the
    // selection.
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &SequencerPanel::selectionChanged);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            &SequencerPanel::selectionChanged);
}

void SequencerPanel::createEditActions(const WindowActions& windowActions) {
    // Fills the field through the reference. The panel owns the action, but the keys become active
    // only when addActions attaches it to the grid, so Ctrl+C in EditPas remains the field's own
    // copy. An action given no keys is reached from the menu alone.
    const auto action = [this](QAction*& member, const char* name, const QString& text,
                               const QList<QKeySequence>& keys = {}) {
        member = new QAction(text, this);
        member->setObjectName(QString::fromLatin1(name));
        member->setShortcuts(keys);
        // The keys work in the grid.
        member->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    };
    action(ActionCouper, "ActionCouper", QStringLiteral("Couper"), {QKeySequence::Cut});
    action(ActionCopier, "ActionCopier", QStringLiteral("Copier"), {QKeySequence::Copy});
    action(ActionColler, "ActionColler", QStringLiteral("Coller"), {QKeySequence::Paste});
    action(ActionInsererPas, "ActionInsererPas", QStringLiteral("Insérer un pas"),
           {QKeySequence(Qt::Key_Insert)});
    action(ActionSupprimerPas, "ActionSupprimerPas", QStringLiteral("Supprimer les pas"),
           {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    action(ActionLectureBoucle, "ActionLectureBoucle", QStringLiteral("Lecture en boucle"));
    action(ActionLireAPartir, "ActionLireAPartir", QStringLiteral("Lire à partir de ce pas"));
    action(ActionReleve, "ActionReleve", QStringLiteral("Relevé de la dernière lecture"));

    // The grid's menu: the window's undo and redo first, then the grid's own commands, the
    // profile's dialog, the journal, and the table and the last play as files for the tools of
    // the bench.
    const auto separator = [this] {
        // A widget holds a given action only once, so each gap in the menu needs a separator
        // object of its own.
        auto* line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    const WindowActions& window = windowActions;
    // Qt::ActionsContextMenu shows the grid's actions in the order they were added, so this list
    // is the menu's layout. The window's actions must already exist when the panel is constructed.
    StringGrid1->addActions(
        {window.ActionAnnuler, window.ActionRetablir, separator(), ActionCouper, ActionCopier,
         ActionColler, separator(), ActionInsererPas, ActionSupprimerPas, separator(),
         ActionLectureBoucle, ActionLireAPartir, separator(), window.ActionVoiesSecurite,
         separator(), window.ActionJournal, separator(), window.ActionExporter, ActionReleve});
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void SequencerPanel::applyLocks(const ControlLocks& locks, LockScope scope) {
    // A narrower scope updates only the editing actions and the record's below. `locks_` then
    // keeps its last full value, so painting and focusStopIfHalted do not follow such a call.
    if (scope == LockScope::All) {
        locks_ = locks;
        // Disabling the panel disables its children whatever their own state, so a control enabled
        // below still becomes usable only when the panel is enabled too.
        setEnabled(locks.sequencerPanel);
        // ButtonStop is not in this list: it follows only the panel's own state and stays usable
        // while editing is locked.
        for (QWidget* control :
             {ButtonLecture, ButtonChoix0, ButtonChoix1, ButtonNouveauPas, ButtonSupprimerpas,
              ButtonValidationDuree, ButtonOuvrir, ButtonEnregistrer})
            control->setEnabled(locks.sequenceEditing);
        Buttonpasapas->setEnabled(locks.stepByStep);
        // They start a continuous play, as "Lecture continue" does.
        ActionLectureBoucle->setEnabled(locks.sequenceEditing);
        ActionLireAPartir->setEnabled(locks.sequenceEditing);
    }
    // A disabled QAction ignores its shortcut as well as its menu entry, so one lock covers both
    // ways in.
    ActionCouper->setEnabled(locks.cut);
    ActionCopier->setEnabled(locks.copy);
    ActionColler->setEnabled(locks.paste);
    ActionInsererPas->setEnabled(locks.insertStep);
    ActionSupprimerPas->setEnabled(locks.deleteSteps);
    ActionReleve->setEnabled(locks.playRecord);
}

bool SequencerPanel::stepsSelected() const {
    const std::vector<qint32> selected = StringGrid1->selectedSteps();
    // The grid can have rows selected beyond the last step, and these do not count. The test
    // relies on the rows coming in ascending order: with 4 steps, rows 4 and 5 give true because 4
    // <= 4, while row 5 alone gives false.
    return !selected.empty() && selected.front() <= sequencer_.stepCount();
}

void SequencerPanel::setProfile(const BoardProfile& profile) {
    profile_ = profile;
    StringGrid1->showChannelNames(profile_);
    // A new profile can change the faults without any edit of the table, so no table signal would
    // bring this check.
    recheckSequence();
}

void SequencerPanel::recheckSequence() {
    // Without a profile nothing is ever marked, and the table need not be read.
    if (profile_.isEmpty()) {
        // The empty list removes the marks left by an earlier profile.
        StringGrid1->showFaults({}, profile_);
        return;
    }
    StringGrid1->showFaults(checkSequence(document_.steps(), profile_, document_.stepDuration()),
                            profile_);
}

void SequencerPanel::focusStopIfHalted() {
    // A disabled widget cannot take the keyboard focus, so the panel's lock is tested as well as
    // the halted mode.
    if (sequencer_.mode() == Sequencer::Mode::Halted && locks_.sequencerPanel)
        ButtonStop->setFocus(Qt::OtherFocusReason);
}

void SequencerPanel::showStepNumber(int number) {
    EditPasnumero->setText(QString::number(number));
}

void SequencerPanel::showPlayingStep(int number) {
    StringGrid1->setPlayingStep(number);
}

void SequencerPanel::showRefusal(const QString& text) {
    showErrorBox(text, QStringLiteral("Erreur"));
}

void SequencerPanel::showSequenceEnd() {
    showErrorBox(sequenceEndText(), QStringLiteral("Avertissement"));
}

void SequencerPanel::showPlayRecord(const PlayRecord& record, const QString& sequence) {
    // The top-level window is the parent and deletes the dialog; later records are shown in the
    // same one.
    if (!PlayRecordDialog1)
        PlayRecordDialog1 = new PlayRecordDialog(window());
    PlayRecordDialog1->showRecord(record, sequence);
}

void SequencerPanel::ButtonLectureClick() {
    emit playRequested();
}

void SequencerPanel::ButtonpasapasClick() {
    emit stepRequested();
}

void SequencerPanel::ButtonStopClick() {
    emit stopRequested();
}

void SequencerPanel::ButtonOuvrirClick() {
    emit openRequested();
}

void SequencerPanel::ButtonEnregistrerClick() {
    emit saveRequested();
}

void SequencerPanel::ActionLectureBoucleExecute() {
    emit loopRequested();
}

void SequencerPanel::ActionReleveExecute() {
    emit playRecordRequested();
}

void SequencerPanel::ButtonChoix0Click() {
    // Only cells painted from now on receive the value. The button group already shows the right
    // button pressed.
    PaintValue = QStringLiteral("0");
}

void SequencerPanel::ButtonChoix1Click() {
    PaintValue = QStringLiteral("1");
}

void SequencerPanel::StringGrid1SelectCell(int ACol, int ARow) {
    // Painting comes from the grid, which applyLocks does not disable for the editing lock, so the
    // lock is tested here. As it is tested for each cell, a lock applied during a drag stops the
    // cells that follow.
    if (locks_.sequenceEditing)
        document_.paintCell(ACol, ARow, PaintValue);
}

void SequencerPanel::ButtonNouveauPasClick() {
    // appendStep returns nothing, so the room is tested beforehand; insertSteps, used for pasting
    // and inserting, reports the lack of room itself.
    if (!sequencer_.hasRoomFor(1)) {
        showNoRoom(sequencer_.stepCount());
        return;
    }
    document_.appendStep();
    // The count is read again after the append: with 4 steps before, it is now 5, the new step's
    // row.
    StringGrid1->scrollToRow(sequencer_.stepCount());
}

void SequencerPanel::ButtonSupprimerpasClick() {
    document_.removeLastStep();
}

void SequencerPanel::ActionCopierExecute() {
    // The steps travel as text from SequenceFile, which ActionCollerExecute parses back. With no
    // step to copy, the clipboard keeps what it held.
    const std::vector<StepTable::Step> steps = sequencer_.steps(StringGrid1->selectedSteps());
    if (!steps.empty())
        QGuiApplication::clipboard()->setText(SequenceFile::text(steps));
}

void SequencerPanel::ActionCouperExecute() {
    // The copy comes first, since the deletion removes the very steps it has to read.
    ActionCopierExecute();
    ActionSupprimerPasExecute();
}

void SequencerPanel::ActionCollerExecute() {
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text is not treated as an error and shows no box.
    if (text.isEmpty())
        return;
    const SequenceFile::ReadResult read = SequenceFile::parseText(text.toUtf8());
    // The verdict is checked before the document is touched, so refused text changes nothing and
    // leaves no command to undo.
    if (read.verdict != SequenceFile::Verdict::Valid) {
        showPasteRefusal(read.verdict);
        return;
    }
    // The insertion takes all the steps or none. On refusal the step count is unchanged, so the
    // room reported is what is really left.
    if (!document_.insertSteps(StringGrid1->currentRow(), read.steps))
        showNoRoom(sequencer_.stepCount());
}

void SequencerPanel::ActionInsererPasExecute() {
    // A list of one default step follows the same path as a paste, with the same limit and a
    // single command to undo.
    if (!document_.insertSteps(StringGrid1->currentRow(), {StepTable::Step{}}))
        showNoRoom(sequencer_.stepCount());
}

void SequencerPanel::ActionSupprimerPasExecute() {
    document_.deleteSteps(StringGrid1->selectedSteps());
    // The steps that were selected are gone: what stands in their rows is not selected.
    StringGrid1->setCurrentRow(StringGrid1->currentRow());
}

void SequencerPanel::ActionLireAPartirExecute() {
    const std::vector<qint32> selected = StringGrid1->selectedSteps();
    // Play starts at the first of the selected rows, or at step 1 when none is selected: rows 3 to
    // 5 give 3.
    emit playFromRequested(selected.empty() ? 1 : selected.front());
}

void SequencerPanel::ButtonValidationDureeClick() {
    const std::optional<qint32> typed = durationFromText(EditPas->text());
    // Text that cannot be read as a duration restores the default in both the field and the
    // document, so that what is shown is what is used.
    if (!typed) {
        showErrorBox(QStringLiteral("Valeur non valide !"), QStringLiteral("Erreur"));
        EditPas->setText(QString::number(Sequencer::DefaultStepDuration));
        document_.setStepDuration(Sequencer::DefaultStepDuration);
        recheckSequence();
        return;
    }
    qint32 duration = *typed;
    // A readable value that is too short is raised to the floor rather than reset to the default:
    // 40 shows the box and becomes 100, while 100 itself passes without one.
    if (duration < ShortestDuration) {
        showErrorBox(QStringLiteral("La durée doit être supérieure à 100 ms !"),
                     QStringLiteral("Erreur"));
        duration = ShortestDuration;
    }
    // The field shows the duration in use in its plain form.
    EditPas->setText(QString::number(duration));
    document_.setStepDuration(duration);
    // The panel's automatic checks follow the table's signals only, and a new duration edits no
    // cell, so the check is asked for here. It must come after setStepDuration, because
    // recheckSequence reads the duration back from the document.
    recheckSequence();
}
