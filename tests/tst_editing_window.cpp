// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Editing the sequence in the window, by the keys and the grid's menu: undo and redo, steps
// selected by their labels, insert and delete, the clipboard, the grid following playback, the
// title and the questions about unsaved changes.
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "SequencerWindow.h"
#include "StepValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The whole table as a list, so that one comparison covers both the number of steps and their
// values. The sequencer counts steps from 1 and the list from 0: element 0 is step 1.
QList<int> valuesOf(const FormUnderTest& form) {
    QList<int> values;
    for (qint32 step = 1; step <= form.Sequencer1->stepCount(); ++step)
        values << form.Sequencer1->stepValue(step);
    return values;
}

// Column and row count from 1 here, from 0 in the model. The point is in the viewport's
// coordinates, so mouse events using it must be sent to the viewport. Column 1 is the highest of
// the ten bits: column c stands for 1 << (10 - c), so column 1 is 0x200, column 4 is 0x040 and
// column 10 is 0x001.
QPoint cellCentre(StepGrid* grid, int col, int row) {
    return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
}

void clickCell(StepGrid* grid, int col, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, col, row));
}

// Clicks a step's label, in the header's own viewport, five pixels below the top of its section.
// Shift and Ctrl are passed on to extend the selection or add to it.
void clickLabel(StepGrid* grid, int row, Qt::KeyboardModifiers modifiers = {}) {
    QHeaderView* labels = grid->verticalHeader();
    QTest::mouseClick(labels->viewport(), Qt::LeftButton, modifiers,
                      QPoint(labels->width() / 2, labels->sectionViewportPosition(row - 1) + 5));
}

// The title as the window system shows it, the modified mark put in.
QString shownTitle(const FormUnderTest& form) {
    // QWidget::windowTitle() would return the text with Qt's "[*]" placeholder unresolved. The
    // native window exists by the time a test asks, because init() has waited for it to be active.
    return form.windowHandle()->title();
}

// Answers the file dialogs with the given file.
void answerFileDialogs(BoxCatcher& catcher, const QString& path) {
    // The path is captured by value, because the catcher calls this after the function has
    // returned. A dialog that is not a file dialog is rejected, so it cannot block the test.
    catcher.onDialog = [path](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        files->selectFile(path);
        // QFileDialog declares accept() protected, while QDialog has it public. The cast only
        // makes the call compile: accept() is virtual, so the file dialog's own version still
        // runs.
        static_cast<QDialog*>(files)->accept();
    };
}

// Clicks the button of the unsaved-changes box that bears the text.
void answerUnsavedBox(BoxCatcher& catcher, const QString& button) {
    catcher.setAnswer(BoxCatcher::Answer::Leave);
    catcher.onBox = [button](QMessageBox* box) {
        for (QAbstractButton* candidate : box->buttons())
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        box->escapeButton()->click(); // no such button: the test sees no change
    };
}

const QString unsavedText =
    QStringLiteral("La séquence a été modifiée depuis son dernier enregistrement.");
const QString fullText = QStringLiteral("La séquence a déjà 1024 pas.");

} // namespace

// Each test, and each row of a table, gets a new window from init() and loses it in cleanup(). A
// test usually fills the table with setStepValues(), which leaves no undo history and no unsaved
// change, then edits by key(), by the mouse or by the actions, and compares the table, the undo
// stack or the title. A BoxCatcher has to exist, with its answers set, before the edit that opens
// a dialog, since a modal dialog would otherwise hold up the test.
class EditingWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Tests close or destroy the only window. Qt would take that as the end of the application and
    // ask it to quit while other tests are still to run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup();

    void keysEditAndUndo_data();
    void keysEditAndUndo();
    void dragIsOneUndo();
    void labelsSelectStepsWithoutPainting();
    void rightClickAndSelectAll();
    void copyPasteAsFileText();
    void pasteRefusals_data();
    void pasteRefusals();
    void tableFullBox_data();
    void tableFullBox();
    void contextMenu();
    void titleAndUndoBackToSaved();
    void quitWithUnsavedChanges_data();
    void quitWithUnsavedChanges();
    void openAsksFirst();
    void fileKeysWithThePortClosed();
    void fileKeysOnceNoPlayRuns_data();
    void fileKeysOnceNoPlayRuns();
    void gridFollowsPlayback();
    void enterClicksAndPenButtonsShowTheValue();

private:
    void key(QKeySequence keys);

    std::unique_ptr<FormUnderTest> form_;
};

// The clipboard outlives the window, so it is emptied to keep one test's text from enabling
// "Coller" in the next. Waiting for activation matters because window shortcuts fire only in the
// active window. The focus on the grid is what makes key() send its keys there.
void EditingWindowTest::init() {
    QGuiApplication::clipboard()->clear();
    form_ = openSequencerWindow();
    QVERIFY(form_);
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->StringGrid1->setFocus();
}

void EditingWindowTest::cleanup() {
    // The window goes without its question: its unsaved work is the test's own.
    if (form_)
        form_->SequenceDocument1->saved(QString());
    form_.reset();
}

// Sends the keys to the widget that has the focus, or to the window if none has. The focus is
// looked up after the activation, which can move it. If the wait fails, the macro returns from
// key() alone: the failure is recorded, but the calling test goes on.
void EditingWindowTest::key(QKeySequence keys) {
    // A dialog that has closed gives the keyboard back to the window: the window system does
    // it, the offscreen platform of the tests does not.
    if (QApplication::activeWindow() != form_.get()) {
        form_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
    }
    QWidget* focus = QApplication::focusWidget();
    QTest::keySequence(focus ? focus : form_.get(), keys);
}

// All rows start from the three steps 0x001, 0x002, 0x003. Row 4, just after the last step, still
// takes an insertion, which then appends; a deletion on row 6 has no step to act on and must leave
// the table as it was.
void EditingWindowTest::keysEditAndUndo_data() {
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QList<int>>("after");
    const QKeySequence insert(Qt::Key_Insert);
    const QKeySequence erase(Qt::CTRL | Qt::Key_Delete);
    QTest::newRow("Insert before step 2") << 2 << insert << QList<int>{0x001, 0, 0x002, 0x003};
    QTest::newRow("Insert on the row after the last")
        << 4 << insert << QList<int>{0x001, 0x002, 0x003, 0};
    QTest::newRow("Ctrl+Delete the current step") << 2 << erase << QList<int>{0x001, 0x003};
    QTest::newRow("Ctrl+Delete past the last step: nothing")
        << 6 << erase << QList<int>{0x001, 0x002, 0x003};
}

// Each key's edit, then Ctrl+Z back to the table before it, Ctrl+Y and Ctrl+Shift+Z forward.
void EditingWindowTest::keysEditAndUndo() {
    QFETCH(int, currentRow);
    QFETCH(QKeySequence, keys);
    QFETCH(QList<int>, after);
    const QList<int> before{0x001, 0x002, 0x003};
    setStepValues(*form_, before);
    form_->StringGrid1->setCurrentRow(currentRow);
    key(keys);
    QCOMPARE(valuesOf(*form_), after);
    key(QKeySequence::Undo);
    QCOMPARE(valuesOf(*form_), before);
    key(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(valuesOf(*form_), after);
    // Undone a second time so that the other redo shortcut starts from the same state as Ctrl+Y
    // did.
    key(QKeySequence::Undo);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(valuesOf(*form_), after);
}

// A drag paints each cell as before, and one Ctrl+Z takes the whole stroke back; arrow keys are
// one command each.
void EditingWindowTest::dragIsOneUndo() {
    StepGrid* grid = form_->StringGrid1;
    QWidget* cells = grid->viewport();
    // Adds a second step to the one a new window has, so the drag has two rows to cross.
    form_->ButtonNouveauPas->click();
    QTest::mousePress(cells, Qt::LeftButton, {}, cellCentre(grid, 1, 1));
    for (int col = 2; col <= 4; ++col)
        QTest::mouseMove(cells, cellCentre(grid, col, 1));
    QTest::mouseMove(cells, cellCentre(grid, 4, 2));
    QTest::mouseRelease(cells, Qt::LeftButton, {}, cellCentre(grid, 4, 2));
    // Columns 1 to 4 of step 1 give 0x200 + 0x100 + 0x080 + 0x040 = 0x3C0, and column 4 of step 2
    // gives 0x040. The arrows then go on from the cell where the drag ended, painting columns 5
    // and 6: 0x040 + 0x020 + 0x010 = 0x070.
    QCOMPARE(valuesOf(*form_), (QList<int>{0x3C0, 0x040}));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(valuesOf(*form_), (QList<int>{0x3C0, 0x070}));

    key(QKeySequence::Undo);
    QCOMPARE(valuesOf(*form_), (QList<int>{0x3C0, 0x060}));
    // The first of these two takes back the arrow that painted column 5, the second the whole drag
    // over both rows.
    key(QKeySequence::Undo);
    key(QKeySequence::Undo);
    QCOMPARE(valuesOf(*form_), (QList<int>{0, 0}));
    key(QKeySequence::Undo); // "Nouveau pas"
    QCOMPARE(valuesOf(*form_), QList<int>{0});
}

// Selecting by labels must not touch the table, nor leave even an empty command on the undo stack.
// The commands then act on the selected steps together.
void EditingWindowTest::labelsSelectStepsWithoutPainting() {
    StepGrid* grid = form_->StringGrid1;
    setStepValues(*form_, {0x001, 0x002, 0x003, 0x004, 0x005});
    clickLabel(grid, 2);
    QCOMPARE(grid->selectedSteps(), (std::vector<qint32>{2}));
    // Shift extends from the label clicked last, 2, up to 4. Ctrl then adds step 1 without
    // dropping the others.
    clickLabel(grid, 4, Qt::ShiftModifier);
    QCOMPARE(grid->selectedSteps(), (std::vector<qint32>{2, 3, 4}));
    clickLabel(grid, 1, Qt::ControlModifier);
    QCOMPARE(grid->selectedSteps(), (std::vector<qint32>{1, 2, 3, 4}));
    QCOMPARE(valuesOf(*form_), (QList<int>{0x001, 0x002, 0x003, 0x004, 0x005}));
    QCOMPARE(form_->SequenceDocument1->undoStack().count(), 0);

    // The four selected steps go in one command, which leaves 0x005 alone, and a single undo
    // brings all four back.
    key(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QCOMPARE(valuesOf(*form_), QList<int>{0x005});
    key(QKeySequence::Undo);
    QCOMPARE(valuesOf(*form_), (QList<int>{0x001, 0x002, 0x003, 0x004, 0x005}));

    // A click on a cell paints as ever and leaves the labels' selection.
    clickCell(grid, 10, 3);
    // Clicking a cell replaces the selection of steps 1 to 5 by the clicked step. Step 3 is 0x003,
    // so bits 0 and 1 are already set and painting 1 in columns 10 and 9 changes nothing. Only
    // with the pen at 0 does the click show, clearing bit 0 to leave 0x002.
    QCOMPARE(grid->selectedSteps(), (std::vector<qint32>{3}));
    QCOMPARE(form_->Sequencer1->stepValue(3), OutputValue(0x003));
    clickCell(grid, 9, 3);
    QCOMPARE(form_->Sequencer1->stepValue(3), OutputValue(0x003));
    form_->ButtonChoix0->click();
    clickCell(grid, 10, 3);
    QCOMPARE(form_->Sequencer1->stepValue(3), OutputValue(0x002));
}

// Steps copied go to the clipboard as the file's own text; pasted, they go before the current
// row; cut takes them away; a text editor's lines (lone line feeds) paste the same.
// A right-click selects the step under it for the menu's commands, without painting, unless it
// falls inside the steps selected already; Ctrl+A selects every step.
void EditingWindowTest::rightClickAndSelectAll() {
    StepGrid* grid = form_->StringGrid1;
    const QList<int> values{0x001, 0x002, 0x003, 0x004, 0x005};
    setStepValues(*form_, values);
    const auto rightClick = [grid](int col, int row) {
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid, col, row));
    };
    rightClick(5, 3);
    QCOMPARE(grid->selectedSteps(), std::vector<qint32>{3});
    form_->ActionCopier->trigger();
    // One line per step, ten digits with column 1 first, ended by a carriage return and a line
    // feed: 0x003 has its two ones in columns 9 and 10.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0000000011\r\n"));

    clickLabel(grid, 2);
    clickLabel(grid, 4, Qt::ShiftModifier);
    // Step 3 lies within the selected 2 to 4, so all three stay selected. The next right-click, on
    // step 5, is outside them and selects that step alone.
    rightClick(1, 3);
    QCOMPARE(grid->selectedSteps(), (std::vector<qint32>{2, 3, 4}));
    rightClick(10, 5);
    QCOMPARE(grid->selectedSteps(), std::vector<qint32>{5});

    key(QKeySequence::SelectAll);
    QCOMPARE(grid->selectedSteps(), (std::vector<qint32>{1, 2, 3, 4, 5}));
    QVERIFY(form_->ActionSupprimerPas->isEnabled());
    QCOMPARE(valuesOf(*form_), values);
    QCOMPARE(form_->SequenceDocument1->undoStack().count(), 0);
}

// Copy and cut take the selected steps, even with gaps between them, while paste goes by the
// current row. The table is checked after each edit, and the undos at the end show that each paste
// or cut was one command.
void EditingWindowTest::copyPasteAsFileText() {
    StepGrid* grid = form_->StringGrid1;
    QClipboard* clipboard = QGuiApplication::clipboard();
    setStepValues(*form_, {0x201, 0x002, 0x3FF});
    clickLabel(grid, 1);
    clickLabel(grid, 3, Qt::ControlModifier);
    key(QKeySequence::Copy);
    QCOMPARE(clipboard->text(), QStringLiteral("1000000001\r\n1111111111\r\n"));

    // The two copied steps go in before step 2: 0x201, then the pasted 0x201 and 0x3FF, then the
    // old 0x002 and 0x3FF.
    grid->setCurrentRow(2);
    key(QKeySequence::Paste);
    QCOMPARE(valuesOf(*form_), (QList<int>{0x201, 0x201, 0x3FF, 0x002, 0x3FF}));

    clickLabel(grid, 4);
    key(QKeySequence::Cut);
    QCOMPARE(clipboard->text(), QStringLiteral("0000000010\r\n"));
    QCOMPARE(valuesOf(*form_), (QList<int>{0x201, 0x201, 0x3FF, 0x3FF}));

    clipboard->setText(QStringLiteral("0000000011\n0100000000\n"));
    // Row 5 is just after the last of the four steps, so the pasted lines are appended.
    grid->setCurrentRow(5);
    key(QKeySequence::Paste);
    QCOMPARE(valuesOf(*form_), (QList<int>{0x201, 0x201, 0x3FF, 0x3FF, 0x003, 0x100}));

    // Three undos for two pastes and one cut; copying put nothing on the stack. The values set at
    // the start are not a command either, so nothing is left to undo.
    for (int i = 0; i < 3; ++i)
        key(QKeySequence::Undo);
    QCOMPARE(valuesOf(*form_), (QList<int>{0x201, 0x002, 0x3FF}));
    QVERIFY(!form_->SequenceDocument1->undoStack().canUndo());
}

void EditingWindowTest::pasteRefusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("caption");
    // The clipboard's text is spoken of, not a file; the caption's number names the rule.
    const QString notSteps =
        QStringLiteral("Le texte du presse-papiers n'est pas une suite de pas valide.");
    QTest::newRow("words") << QStringLiteral("Bonjour\n") << notSteps
                           << QStringLiteral("Erreur 28");
    QTest::newRow("a line too long")
        << QStringLiteral("00000000001\n") << notSteps << QStringLiteral("Erreur 29");
    QTest::newRow("no line end") << QStringLiteral("0000000001") << notSteps
                                 << QStringLiteral("Erreur 27");
    // The box says how many steps still fit.
    QTest::newRow("more than the table holds")
        << QStringLiteral("0000000001\n").repeated(1024)
        << QStringLiteral("Il reste de la place pour 1023 pas.") << QStringLiteral("Erreur");
}

// A refused text is refused whole: no step of it is inserted, even when part of it would fit, and
// the undo stack gets no entry.
void EditingWindowTest::pasteRefusals() {
    QFETCH(QString, text);
    QFETCH(QString, boxText);
    QFETCH(QString, caption);
    // One step is in the table, so 1024 - 1 = 1023 places are left and the row of 1024 lines is
    // one too many.
    setStepValues(*form_, {0x001});
    QGuiApplication::clipboard()->setText(text);
    BoxCatcher catcher;
    key(QKeySequence::Paste);
    QVERIFY(catcher.waitForBoxes(1));
    QCOMPARE(catcher.boxes().first().text, boxText);
    QCOMPARE(catcher.boxes().first().caption, caption);
    QCOMPARE(catcher.boxes().first().buttons, QStringList{"OK"});
    QCOMPARE(valuesOf(*form_), QList<int>{0x001});
    QCOMPARE(form_->SequenceDocument1->undoStack().count(), 0);
}

void EditingWindowTest::tableFullBox_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Nouveau pas") << true;
    QTest::newRow("Insert") << false;
}

void EditingWindowTest::tableFullBox() {
    QFETCH(bool, byButton);
    QList<int> full(1024, 0);
    // Marks the last step. In a table of zeros only, an insertion that pushed the last step off
    // the end would go unnoticed; here the 0x3FF would be missing.
    full.last() = 0x3FF;
    setStepValues(*form_, full);
    BoxCatcher catcher;
    // Both ways of adding a step must meet the same limit and show the same box, and must leave
    // the document without unsaved changes.
    if (byButton)
        form_->ButtonNouveauPas->click();
    else
        key(QKeySequence(Qt::Key_Insert));
    QVERIFY(catcher.waitForBoxes(1));
    QCOMPARE(catcher.boxes().first().text, fullText);
    QCOMPARE(catcher.boxes().first().caption, QStringLiteral("Erreur"));
    QCOMPARE(valuesOf(*form_), full);
    QVERIFY(!form_->SequenceDocument1->hasUnsavedChanges());
}

void EditingWindowTest::contextMenu() {
    StepGrid* grid = form_->StringGrid1;
    // With this policy Qt builds the menu from the grid's own actions, in the order they were
    // added. The list below is therefore the menu itself, separators included, and it can be
    // checked without opening a menu that would block.
    QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList entries;
    for (QAction* action : grid->actions())
        entries << (action->isSeparator()
                        ? QStringLiteral("-")
                        : action->text() + QLatin1Char('\t') + action->shortcut().toString() +
                              (action->isEnabled() ? "" : " (off)"));
    // In a new window there is nothing to undo or redo, the clipboard was emptied by init() and no
    // playback has been recorded, so these entries are off. The order counts in the comparison.
    QCOMPARE(entries, (QStringList{"Annuler\tCtrl+Z (off)", "Rétablir\tCtrl+Shift+Z (off)", "-",
                                   "Couper\tCtrl+X", "Copier\tCtrl+C", "Coller\tCtrl+V (off)", "-",
                                   "Insérer un pas\tIns", "Supprimer les pas\tCtrl+Del", "-",
                                   "Lecture en boucle\t", "Lire à partir de ce pas\t", "-",
                                   "Voies et sécurité…\t", "-", "Journal\tCtrl+J", "-",
                                   "Exporter…\tCtrl+E", "Relevé de la dernière lecture\t (off)"}));
    // From the menu as from the keys; what can apply follows.
    form_->ActionInsererPas->trigger();
    QVERIFY(form_->ActionAnnuler->isEnabled());
    form_->ActionAnnuler->trigger();
    QVERIFY(form_->ActionRetablir->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("0000000001\n"));
    QVERIFY(form_->ActionColler->isEnabled());
    grid->setCurrentRow(5); // past the last step: nothing to copy or delete
    QVERIFY(!form_->ActionCopier->isEnabled());
    QVERIFY(!form_->ActionSupprimerPas->isEnabled());
    // During a playback nothing edits; the journal can still be read.
    form_->Sequencer1->startContinuous();
    const auto* journal = form_->findChild<QAction*>(QStringLiteral("ActionJournal"));
    // Goes through the whole menu, so an action added to the grid later fails here unless it is
    // off during playback or is the journal.
    for (QAction* action : grid->actions())
        QVERIFY2(action->isSeparator() || !action->isEnabled() || action == journal,
                 qPrintable(action->text()));
    QVERIFY(journal->isEnabled());
    form_->Sequencer1->stop();
    QVERIFY(form_->ActionColler->isEnabled());
}

// The modified mark follows the position in the undo history relative to the last save or opening,
// in both directions, rather than a flag that edits set. The file's name is part of what an undo
// restores.
void EditingWindowTest::titleAndUndoBackToSaved() {
    const QString caption = FormUnderTest::caption();
    QCOMPARE(shownTitle(*form_), caption);
    form_->ButtonNouveauPas->click();
    QCOMPARE(shownTitle(*form_), caption + "*");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("essai.txt"));
    BoxCatcher catcher;
    answerFileDialogs(catcher, path);
    key(QKeySequence::Save);
    QCOMPARE(readAll(path), QByteArray("0000000000\r\n0000000000\r\n"));
    QCOMPARE(shownTitle(*form_), caption + QStringLiteral(" – essai.txt"));
    QVERIFY(catcher.boxes().isEmpty());

    clickCell(form_->StringGrid1, 1, 2);
    QCOMPARE(shownTitle(*form_), caption + QStringLiteral(" – essai.txt*"));
    key(QKeySequence::Undo);
    QCOMPARE(shownTitle(*form_), caption + QStringLiteral(" – essai.txt"));
    // One step further back than the save: the table now has a single step while the file has two,
    // so the mark returns.
    key(QKeySequence::Undo);
    QCOMPARE(shownTitle(*form_), caption + QStringLiteral(" – essai.txt*"));

    // Undoing an opened file gives back the name it replaced; redoing it, the file's.
    const QString other = dir.filePath(QStringLiteral("autre.txt"));
    writeFile(other, "0000000011\r\n");
    // Goes forward to the saved table again. With no unsaved change left, opening the other file
    // asks nothing, which the check for no boxes at the end relies on.
    key(QKeySequence::Redo);
    key(QKeySequence::Save); // the file that is open: saved over without a question
    answerFileDialogs(catcher, other);
    key(QKeySequence::Open);
    QCOMPARE(shownTitle(*form_), caption + QStringLiteral(" – autre.txt"));
    key(QKeySequence::Undo);
    // The unmodified state now belongs to autre.txt. The mark therefore shows here even though the
    // two zero steps are just what essai.txt holds.
    QCOMPARE(shownTitle(*form_), caption + QStringLiteral(" – essai.txt*"));
    QCOMPARE(valuesOf(*form_), (QList<int>{0, 0}));
    key(QKeySequence::Redo);
    QCOMPARE(shownTitle(*form_), caption + QStringLiteral(" – autre.txt"));
    QCOMPARE(valuesOf(*form_), QList<int>{0x003});
    QVERIFY(catcher.boxes().isEmpty());
}

void EditingWindowTest::quitWithUnsavedChanges_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    QTest::newRow("Enregistrer") << QStringLiteral("Enregistrer") << true << true;
    QTest::newRow("Ne pas enregistrer") << QStringLiteral("Ne pas enregistrer") << true << false;
    QTest::newRow("Annuler") << QStringLiteral("Annuler") << false << false;
}

// One box in place of the confirmation, and nothing more after it.
void EditingWindowTest::quitWithUnsavedChanges() {
    QFETCH(QString, button);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quitter.txt"));
    form_->ButtonNouveauPas->click();
    BoxCatcher catcher;
    // Both answers are needed for "Enregistrer": the sequence has no file yet, so the box is
    // followed by a dialog asking for a name.
    answerFileDialogs(catcher, path);
    answerUnsavedBox(catcher, button);
    // close() returns false when the window refuses to close, as it must after "Annuler".
    QCOMPARE(form_->close(), closes);
    QCOMPARE(catcher.boxes().size(), 1);
    const CaughtBox& box = catcher.boxes().first();
    QCOMPARE(box.text, unsavedText);
    QCOMPARE(box.buttons.size(), 3);
    for (const char* text : {"Enregistrer", "Ne pas enregistrer", "Annuler"})
        QVERIFY(box.buttons.contains(QString::fromUtf8(text)));
    QCOMPARE(box.defaultButton, QStringLiteral("Enregistrer"));
    QCOMPARE(QFileInfo::exists(path), written);
    // Leaving without saving does not mark the document as saved: unsaved changes remain in both
    // rows that write no file.
    QCOMPARE(form_->SequenceDocument1->hasUnsavedChanges(), !written);
}

void EditingWindowTest::openAsksFirst() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autre.txt"));
    writeFile(path, "1111111111\r\n");
    form_->ButtonNouveauPas->click();
    BoxCatcher catcher;
    answerFileDialogs(catcher, path);
    QString informative;
    answerUnsavedBox(catcher, QStringLiteral("Annuler"));
    // The answer already set is copied and wrapped, so that the box's second text is read before
    // the click closes it. Setting the answer again further down replaces the wrapper.
    const auto onBox = catcher.onBox;
    catcher.onBox = [&](QMessageBox* box) {
        informative = box->informativeText();
        onBox(box);
    };
    form_->ButtonOuvrir->click();
    QCOMPARE(informative,
             QStringLiteral("Voulez-vous l'enregistrer avant d'en ouvrir une autre ?"));
    // "Annuler" gives up the opening altogether: the table keeps its two steps and the file is not
    // read.
    QCOMPARE(valuesOf(*form_), (QList<int>{0, 0}));

    answerUnsavedBox(catcher, QStringLiteral("Ne pas enregistrer"));
    form_->ButtonOuvrir->click();
    QCOMPARE(valuesOf(*form_), QList<int>{0x3FF});
    QVERIFY(!form_->SequenceDocument1->hasUnsavedChanges());
    QCOMPARE(form_->StringGrid1->currentRow(), 1);
    // A wrong file opened can be taken back.
    key(QKeySequence::Undo);
    QCOMPARE(valuesOf(*form_), (QList<int>{0, 0}));
}

// With the port closed the panel is locked, but Ctrl+S still saves and Ctrl+O still opens;
// during a playback neither does.
void EditingWindowTest::fileKeysWithThePortClosed() {
    form_->ButtonNouveauPas->click();
    form_->GroupBoxSequenceur->setEnabled(false); // as the port closing does: the panel locks
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());
    // Puts the focus on the window itself, so key() sends the shortcuts there and not to a widget
    // of the locked panel.
    form_->setFocus();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sauve.txt"));
    BoxCatcher catcher;
    answerFileDialogs(catcher, path);
    key(QKeySequence::Save);
    QCOMPARE(readAll(path), QByteArray("0000000000\r\n0000000000\r\n"));
    // The file is changed after the save, so that the opened value, 0x001, can only have come from
    // reading it again.
    writeFile(path, "0000000001\r\n");
    key(QKeySequence::Open);
    QCOMPARE(valuesOf(*form_), QList<int>{0x001});

    // Opening would give 0x003 and undoing would give back the two zero steps. The unchanged 0x001
    // shows that neither key acted during the playback.
    form_->Sequencer1->startContinuous();
    writeFile(path, "0000000011\r\n");
    key(QKeySequence::Open);
    key(QKeySequence::Undo);
    QCOMPARE(valuesOf(*form_), QList<int>{0x001});
    form_->Sequencer1->stop();
}

// Whatever ended the last play, the port closed under it or a fault that halted it, Ctrl+S saves
// and Ctrl+O opens; the buttons keep their locks.
void EditingWindowTest::fileKeysOnceNoPlayRuns_data() {
    QTest::addColumn<QString>("play");
    QTest::addColumn<QString>("end");
    QTest::newRow("continuous play, port closed") << "ButtonLecture"
                                                  << "Button2";
    QTest::newRow("step by step, port closed") << "Buttonpasapas"
                                               << "Button2";
    QTest::newRow("continuous play halted by a missing answer") << "ButtonLecture"
                                                                << "";
}

// The play ends in one of two ways. If the row names a button, it is clicked to close the port
// under the play; if the name is empty, the board stops answering and the play halts itself. After
// either, the file keys must work on the table as it was.
void EditingWindowTest::fileKeysOnceNoPlayRuns() {
    QFETCH(QString, play);
    QFETCH(QString, end);
    VirtualBoard board;
    form_->ComPort1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
    setStepValues(*form_, {0x001, 0x002});
    form_->EditPas->setText(QStringLiteral("100"));
    form_->ButtonValidationDuree->click();
    BoxCatcher catcher;
    // Set before the play starts, so that its frames already go without an answer.
    if (end.isEmpty())
        board.setAnswer({}); // the board goes silent
    form_->findChild<QPushButton*>(play)->click();
    if (end.isEmpty()) {
        QVERIFY(catcher.waitForBoxes(1));
        QCOMPARE(catcher.captions(), QStringList{"Erreur RS232"});
        QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Halted);
    } else {
        // Waits for the last answer, so that what ends this play is the closed port and not a
        // missing answer as in the other row.
        QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
        form_->findChild<QPushButton*>(end)->click();
        QVERIFY(!form_->ComPort1->Connected());
    }
    // The buttons stay locked although the keys work, so their tooltips have to name the
    // shortcuts.
    QVERIFY(!form_->ButtonEnregistrer->isEnabled());
    QVERIFY(!form_->ButtonOuvrir->isEnabled());
    QVERIFY(form_->ButtonOuvrir->toolTip().contains(QStringLiteral("Ctrl+O")));
    QVERIFY(form_->ButtonEnregistrer->toolTip().contains(QStringLiteral("Ctrl+S")));

    form_->setFocus();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sauve.txt"));
    answerFileDialogs(catcher, path);
    key(QKeySequence::Save);
    QCOMPARE(readAll(path), QByteArray("0000000001\r\n0000000010\r\n"));
    writeFile(path, "0000000011\r\n");
    key(QKeySequence::Open);
    QCOMPARE(valuesOf(*form_), QList<int>{0x003});
    form_->Sequencer1->stop();
}

// The row of the step on the board is marked and scrolled into view, and said to be playing.
void EditingWindowTest::gridFollowsPlayback() {
    VirtualBoard board;
    form_->ComPort1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
    StepGrid* grid = form_->StringGrid1;
    QList<int> steps(40, 0);
    setStepValues(*form_, steps);
    grid->scrollToRow(1);
    // Plays one step and waits for the board's answer before the next press. If the wait fails,
    // the macro leaves only this lambda, and the test goes on with the failure recorded.
    const auto press = [&] {
        form_->Buttonpasapas->click();
        QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    };
    press();
    const QModelIndex first = grid->model()->index(0, 0);
    QVERIFY(grid->model()->data(first, Qt::AccessibleTextRole).toString().endsWith(", en cours"));
    QVERIFY(grid->model()->data(first, Qt::BackgroundRole).isValid());
    // The first press played step 1, so 29 more bring the playback to step 30, which is index 29
    // in the model.
    for (int presses = 2; presses <= 30; ++presses)
        press();
    const QModelIndex thirtieth = grid->model()->index(29, 0);
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(thirtieth)));
    // The mark moves with the playback instead of adding up: the first row has lost its
    // background, and stopping clears it from row 30 too.
    QVERIFY(!grid->model()->data(first, Qt::BackgroundRole).isValid());
    form_->ButtonStop->click();
    QVERIFY(!grid->model()->data(thirtieth, Qt::BackgroundRole).isValid());

    // "Nouveau pas" shows the new step.
    form_->ButtonNouveauPas->click();
    // The table had 40 steps, so the new one is the 41st, at index 40.
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(40, 0))));
}

// A window starts with the pen at 1. The two buttons exclude each other, and the active one is
// told both by its checked state and by the ending ", active" of its accessible name, which must
// move along with the pen.
void EditingWindowTest::enterClicksAndPenButtonsShowTheValue() {
    QVERIFY(form_->ButtonChoix1->isChecked());
    QVERIFY(!form_->ButtonChoix0->isChecked());
    QCOMPARE(form_->ButtonChoix1->accessibleName(),
             QStringLiteral("1, valeur des cases choisies, active"));
    form_->ButtonChoix0->setFocus();
    QTest::keyClick(form_->ButtonChoix0, Qt::Key_Return);
    QCOMPARE(form_->PaintValue(), QStringLiteral("0"));
    QVERIFY(form_->ButtonChoix0->isChecked());
    QVERIFY(!form_->ButtonChoix1->isChecked());
    QCOMPARE(form_->ButtonChoix0->accessibleName(),
             QStringLiteral("0, valeur des cases choisies, active"));
    QCOMPARE(form_->ButtonChoix1->accessibleName(), QStringLiteral("1, valeur des cases choisies"));

    form_->ButtonNouveauPas->setFocus();
    // The keypad's Enter is a key of its own, distinct from Return, so it is tested separately. It
    // clicks once: the single step of a new window becomes two.
    QTest::keyClick(form_->ButtonNouveauPas, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form_->Sequencer1->stepCount(), 2);
}

QTEST_MAIN(EditingWindowTest)
#include "tst_editing_window.moc"
