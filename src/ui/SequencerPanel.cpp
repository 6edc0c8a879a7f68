// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/DurationText.h"
#include "core/SequenceFile.h"
#include "core/SequenceSave.h"
#include "core/Sequencer.h"
#include "ui/ErrorBoxes.h"
#include "ui/FormLook.h"
#include "ui/Placement.h"
#include "ui/SequenceEditor.h"
#include "ui/StepGrid.h"
#include "ui/TForm1.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace {

constexpr qint32 ShortestDuration = 100;

// The grid's columns run from Voie 10 (column 1) down to Voie 1 (column 10).
void copyStepToOutputs(TForm1& f, int step) {
    const StepTable& table = f.Sequencer1->table();
    for (int col = 1; col <= TForm1::ChannelCount; ++col)
        f.channelLabel(TForm1::ChannelCount + 1 - col)->setText(table.cell(col, step));
}

// The paint buttons' own enabled flags are the lock that playback sets, whatever the panel's.
bool enabledInItself(const QWidget* widget) {
    return widget->isEnabledTo(widget->parentWidget());
}

// The box of a refused file, or of clipboard text that is not steps.
void showRefusal(SequenceFile::Verdict verdict) {
    QString caption = QStringLiteral("Erreur 27");
    switch (verdict) {
    case SequenceFile::Verdict::BadChannel:
        caption = QStringLiteral("Erreur 28");
        break;
    case SequenceFile::Verdict::BadCarriageReturn:
        caption = QStringLiteral("Erreur 29");
        break;
    case SequenceFile::Verdict::BadLineFeed:
        caption = QStringLiteral("Erreur 30");
        break;
    default:
        break;
    }
    showErrorBox(QStringLiteral("Fichier non valide"), caption);
}

// Steps that would not fit in the table change nothing, and the user is told why.
void showTableFull() {
    showErrorBox(QStringLiteral("La séquence a déjà %1 pas.").arg(StepTable::MaxSteps),
                 QStringLiteral("Erreur"));
}

bool clipboardHoldsText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// The file chosen in a dialog, or nothing when the user cancels.
QString chooseFile(QFileDialog* dialog) {
    const int answer = dialog->exec();
    // A name typed and confirmed with Enter can leave the name completer's list open over the
    // window once the dialog has closed, where it would swallow the next click.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible())
            list->hide();
    if (answer != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

QFileDialog* createFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    // The toolkit's own dialog behaves the same on every desktop and can be driven by tests.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

} // namespace

void TForm1::createSequencerPanel(QWidget* client) {
    place(GroupBoxSequenceur, "GroupBoxSequenceur", client, 8, 312, 681, 273,
          QStringLiteral("Séquenceur automatique"));
    QGroupBox* panel = GroupBoxSequenceur;
    fillBackground(panel, tooltipBackColour());

    // Created in tab order.
    place(StringGrid1, "StringGrid1", panel, 10, 15, 655, 178, std::as_const(*Sequencer1));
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
    createEditActions();
}

void TForm1::createEditActions() {
    const auto action = [this](QAction*& member, const char* name, const QString& text,
                               const QList<QKeySequence>& keys, QWidget* owner) {
        member = new QAction(text, this);
        member->setObjectName(QString::fromLatin1(name));
        member->setShortcuts(keys);
        // The keys work where the action's owner is: the grid, or the whole window.
        member->setShortcutContext(owner == this ? Qt::WindowShortcut
                                                 : Qt::WidgetWithChildrenShortcut);
        owner->addAction(member);
    };
    action(ActionAnnuler, "ActionAnnuler", QStringLiteral("Annuler"), {QKeySequence::Undo}, this);
    action(ActionRetablir, "ActionRetablir", QStringLiteral("Rétablir"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
           this);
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
    action(ActionOuvrir, "ActionOuvrir", ButtonOuvrir->text(), {QKeySequence::Open}, this);
    action(ActionEnregistrer, "ActionEnregistrer", ButtonEnregistrer->text(), {QKeySequence::Save},
           this);

    // The grid's menu: the window's undo and redo first, then the grid's own commands.
    const auto separator = [this] {
        auto* line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    StringGrid1->insertActions(ActionCouper, {ActionAnnuler, ActionRetablir, separator()});
    StringGrid1->insertAction(ActionInsererPas, separator());
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TForm1::applyEditActionLocks(bool editing) {
    const QUndoStack& history = SequenceEditor1->undoStack();
    ActionAnnuler->setEnabled(editing && history.canUndo());
    ActionRetablir->setEnabled(editing && history.canRedo());
    const std::vector<qint32> selected = StringGrid1->selectedSteps();
    const bool stepsSelected = !selected.empty() && selected.front() <= Sequencer1->stepCount();
    ActionCouper->setEnabled(editing && stepsSelected);
    ActionCopier->setEnabled(editing && stepsSelected);
    ActionColler->setEnabled(editing && clipboardHoldsText());
    // At the limit the key still answers, with the reason nothing is inserted.
    ActionInsererPas->setEnabled(editing);
    ActionSupprimerPas->setEnabled(editing && stepsSelected);
    ActionOuvrir->setEnabled(editing);
    ActionEnregistrer->setEnabled(editing);
}

QFileDialog* TForm1::openDialog() {
    if (!OpenDialog1)
        OpenDialog1 = createFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen);
    return OpenDialog1;
}

QFileDialog* TForm1::saveDialog() {
    if (!SaveDialog1)
        SaveDialog1 = createFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave);
    return SaveDialog1;
}

void TForm1::ButtonChoix0Click() {
    PaintValue = QStringLiteral("0");
}

void TForm1::ButtonChoix1Click() {
    PaintValue = QStringLiteral("1");
}

void TForm1::StringGrid1SelectCell(int ACol, int ARow) {
    if (enabledInItself(ButtonChoix0) && enabledInItself(ButtonChoix1))
        SequenceEditor1->paintCell(ACol, ARow, PaintValue);
}

void TForm1::ButtonNouveauPasClick() {
    if (!Sequencer1->hasRoomFor(1)) {
        showTableFull();
        return;
    }
    SequenceEditor1->appendStep();
    StringGrid1->scrollToRow(Sequencer1->stepCount());
}

void TForm1::ButtonSupprimerpasClick() {
    SequenceEditor1->removeLastStep();
}

void TForm1::ActionAnnulerExecute() {
    SequenceEditor1->undoStack().undo();
}

void TForm1::ActionRetablirExecute() {
    SequenceEditor1->undoStack().redo();
}

void TForm1::ActionCopierExecute() {
    const std::vector<StepTable::Step> steps = Sequencer1->steps(StringGrid1->selectedSteps());
    if (!steps.empty())
        QGuiApplication::clipboard()->setText(SequenceFile::text(steps));
}

void TForm1::ActionCouperExecute() {
    ActionCopierExecute();
    ActionSupprimerPasExecute();
}

void TForm1::ActionCollerExecute() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    const SequenceFile::ReadResult read = SequenceFile::parseText(text.toUtf8());
    if (read.verdict != SequenceFile::Verdict::Valid) {
        showRefusal(read.verdict);
        return;
    }
    if (!SequenceEditor1->insertSteps(StringGrid1->currentRow(), read.steps))
        showTableFull();
}

void TForm1::ActionInsererPasExecute() {
    if (!SequenceEditor1->insertSteps(StringGrid1->currentRow(), {StepTable::Step{}}))
        showTableFull();
}

void TForm1::ActionSupprimerPasExecute() {
    SequenceEditor1->deleteSteps(StringGrid1->selectedSteps());
    // The steps that were selected are gone: what stands in their rows is not selected.
    StringGrid1->setCurrentRow(StringGrid1->currentRow());
}

void TForm1::Sequencer1SequenceEnded() {
    showErrorBox(QStringLiteral("Fin de séquence !"), QStringLiteral("Avertissement"));
}

void TForm1::Sequencer1ModeChanged(Sequencer::Mode mode) {
    if (mode != Sequencer::Mode::Halted)
        manualPanelGivenBack_ = false;
    if (mode == Sequencer::Mode::Idle)
        StringGrid1->setPlayingStep(0);
    applyControlLocks();
}

void TForm1::Sequencer1StepDue(int number) {
    // Step by step, the step number is shown before the frame goes out; in continuous play, once
    // it has gone.
    const bool stepByStep = Sequencer1->mode() == Sequencer::Mode::StepByStep;
    copyStepToOutputs(*this, number);
    if (stepByStep)
        EditPasnumero->setText(QString::number(number));
    RefreshNewValue();
    try {
        SendOutputs();
    } catch (...) {
        // A frame that could not be written ends a continuous playback: no further tick comes.
        Sequencer1->abortStep();
        throw;
    }
    if (!stepByStep)
        EditPasnumero->setText(QString::number(number));
    StringGrid1->setPlayingStep(number);
}

void TForm1::ButtonLectureClick() {
    Sequencer1->startContinuous();
}

void TForm1::ButtonpasapasClick() {
    Sequencer1->playNextStep();
}

void TForm1::ButtonStopClick() {
    Sequencer1->stop();
    // Whichever mode ran, and whatever a receive failure gave back.
    manualPanelGivenBack_ = false;
    applyControlLocks();
}

void TForm1::ButtonValidationDureeClick() {
    const std::optional<qint32> typed = durationFromText(EditPas->text());
    if (!typed) {
        showErrorBox(QStringLiteral("Valeur non valide !"), QStringLiteral("Erreur"));
        EditPas->setText(QString::number(Sequencer::DefaultStepDuration));
        Sequencer1->setStepDuration(Sequencer::DefaultStepDuration);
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
    Sequencer1->setStepDuration(duration);
}

void TForm1::ButtonOuvrirClick() {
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
                     QStringLiteral("Erreur 28"));
        return;
    }

    // A file that is refused leaves the table as it was: the steps on screen may be the only
    // copy of the user's work.
    if (read.verdict != SequenceFile::Verdict::Valid) {
        showRefusal(read.verdict);
        return;
    }
    SequenceEditor1->loaded(read.steps, path);
    StringGrid1->setCurrentRow(1);
}

void TForm1::ButtonEnregistrerClick() {
    saveSequence();
}

bool TForm1::saveSequence() {
    QFileDialog* dialog = saveDialog();
    // The file it replaces is kept as its backup, so the dialog does not ask.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    const QString path = chooseFile(dialog);
    if (path.isEmpty())
        return false;

    const QByteArray content =
        SequenceFile::write(Sequencer1->table().steps(Sequencer1->stepCount()));
    switch (SequenceFile::save(path, content)) {
    case SequenceFile::SaveFailure::None:
        SequenceEditor1->saved(path);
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
