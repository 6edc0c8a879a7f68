// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "SequencerWindow.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "core/StepTable.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Cell texts as the grid holds them. The channel labels show the same two texts.
const QString Zero = QStringLiteral("0");
const QString One = QStringLiteral("1");

// Answers the file dialog with the given file, or cancels it when there is none.
void answerDialogs(BoxCatcher& catcher, QStringList& dialogs, const QString& path) {
    // The path is copied because callers may pass a temporary, while the list is held by reference
    // and must outlive the handler's last use.
    catcher.onDialog = [&dialogs, path](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            // Any other dialog is closed too, so that it cannot hold up the test.
            dialog->reject();
            return;
        }
        // Noted before the answer is given, so a cancelled dialog is listed as well.
        dialogs << files->objectName();
        if (path.isEmpty()) {
            files->reject();
            return;
        }
        files->selectFile(path);
        // QFileDialog makes accept() protected, so it is called through QDialog, where it is
        // public. Being virtual, it still runs the file dialog's own version.
        static_cast<QDialog*>(files)->accept(); // as the dialog's own button does
    };
}

// The final slash is kept, so a file name can be typed right after the folder. A path without a
// slash gives an empty string.
QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

// Steps added as a test's starting point, not as the user's unsaved work: opening a file asks
// nothing first.
void appendSteps(FormUnderTest& form, int count) {
    for (int i = 0; i < count; ++i)
        form.Sequencer1->appendStep();
}

// Starts at column 1 to leave out the label. The text runs from Voie 10 to Voie 1, the order of a
// record in the file, so the two compare directly.
QString rowText(const StepGrid* grid, int row) {
    QString text;
    for (int col = 1; col < StepTable::ColumnCount; ++col)
        text += grid->cell(col, row);
    return text;
}

// Every cell of the table, labels included.
QStringList allCells(const StepGrid* grid) {
    // Rows past the last step are read too, so anything left over from a longer sequence shows up
    // in a comparison.
    QStringList cells;
    for (int row = 0; row < StepTable::RowCount; ++row)
        for (int col = 0; col < StepTable::ColumnCount; ++col)
            cells << grid->cell(col, row);
    return cells;
}

// Three distinct steps and two of zeros.
void paintFiveSteps(FormUnderTest& form) {
    // A new window has one step already, so four more make five. They must exist before they are
    // painted, since painting past the last step does nothing.
    appendSteps(form, 4);
    Sequencer& sequencer = *form.Sequencer1;
    // Step 1 reads 1000000001, step 3 has column 5 on and step 5 has column 2 on. Steps 2 and 4
    // stay at zeros.
    sequencer.paintCell(1, 1, One);
    sequencer.paintCell(10, 1, One);
    sequencer.paintCell(5, 3, One);
    sequencer.paintCell(2, 5, One);
}

} // namespace

// Drives saving and opening through the window's own buttons, with real files in temporary
// folders. The handlers that answer the dialogs must be in place before a button is clicked,
// because the checks come straight after the click.
class TestSequencerFiles : public QObject {
    Q_OBJECT
private slots:
    void saveThenLoadGivesTheSameTable() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        auto form = openSequencerWindow();
        QVERIFY(form);
        paintFiveSteps(*form);
        const QStringList saved = allCells(form->StringGrid1);

        BoxCatcher catcher;
        QStringList dialogs;
        answerDialogs(catcher, dialogs, path);
        form->ButtonEnregistrer->click();
        // Five records of ten digits, a carriage return and a line feed: 5 x 12 = 60 bytes.
        QCOMPARE(readAll(path).size(), 60);
        QCOMPARE(readAll(path).left(12), QByteArray("1000000001\r\n"));

        auto other = openSequencerWindow();
        QVERIFY(other);
        // Nine steps, more than the file's five, so the load has to clear steps 6 to 9. The
        // current step is moved to 4 so that its return to 1 can be seen.
        appendSteps(*other, 8);
        other->Sequencer1->setCurrentStep(4);
        const QString sent = other->EditValeurHex->text();
        other->ButtonOuvrir->click();

        QCOMPARE(dialogs, QStringList({"SaveDialog1", "OpenDialog1"}));
        QVERIFY(catcher.boxes().isEmpty());
        QCOMPARE(other->Sequencer1->stepCount(), 5);
        QCOMPARE(other->Sequencer1->currentStep(), 1);
        // Row 5 carries the mark because it is the last step, not because it is the current one,
        // which is 1.
        QCOMPARE(other->StringGrid1->cell(0, 5), QStringLiteral("5 >>"));
        QCOMPARE(allCells(other->StringGrid1), saved);
        // Opening a file leaves the value shown as it was, and no answer is awaited from the
        // board.
        QCOMPARE(other->EditValeurHex->text(), sent);
        QCOMPARE(other->BoardLink1->pendingAnswers(), 0);
    }

    // One channel on, so that a file read or written the wrong way round shows: a record's first
    // byte is Voie 10, grid column 1, bit 9 of the value, in the frame's first byte.
    void oneChannelRecordGoesToItsColumnAndChannel_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("frame");
        // The length is given because the frames hold zero bytes, where a plain C string would
        // end.
        QTest::newRow("Voie 10") << 1 << QByteArray("1000000000\r\n") << QByteArray("\x02\x00", 2);
        QTest::newRow("Voie 9") << 2 << QByteArray("0100000000\r\n") << QByteArray("\x01\x00", 2);
        // Voie 9 is bit 8 and Voie 8 is bit 7, so between these two rows the channel moves from
        // the frame's first byte to its second.
        QTest::newRow("Voie 8") << 3 << QByteArray("0010000000\r\n") << QByteArray("\x00\x80", 2);
        QTest::newRow("Voie 1") << 10 << QByteArray("0000000001\r\n") << QByteArray("\x00\x01", 2);
    }

    // The same record is checked both ways: written from a painted cell, then read back in another
    // window and sent to a board. A swap made in both writing and reading would cancel out in a
    // round trip, but not against the fixed record and frame.
    void oneChannelRecordGoesToItsColumnAndChannel() {
        QFETCH(int, column);
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, frame);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        BoxCatcher catcher;
        QStringList dialogs;
        answerDialogs(catcher, dialogs, path);

        auto painted = openSequencerWindow();
        QVERIFY(painted);
        painted->Sequencer1->paintCell(column, 1, One);
        painted->ButtonEnregistrer->click();
        QCOMPARE(readAll(path), record);

        // Declared before the form, so it is destroyed after it, and the port still exists while
        // the form is taken down.
        VirtualBoard board;
        FormUnderTest form;
        // The port name must be set before the button that connects is clicked.
        form.ComPort1->settings().port = board.portPath();
        form.Button1->click();
        QVERIFY(form.ComPort1->Connected());
        form.ButtonOuvrir->click();
        // The first ten bytes are the digits, without the line end.
        QCOMPARE(rowText(form.StringGrid1, 1), QString::fromLatin1(record.left(10)));
        form.Buttonpasapas->click();
        QVERIFY(board.waitForFrames(1));
        QCOMPARE(board.frames(), QList<QByteArray>{frame});
        // Columns run against the channels: column 3 is Voie 8, since 10 + 1 - 3 = 8. The loop
        // also checks that the nine other labels show 0.
        const int channel = StepTable::ChannelCount + 1 - column;
        for (int voie = 1; voie <= StepTable::ChannelCount; ++voie)
            QCOMPARE(form.channelLabel(voie)->text(), voie == channel ? One : Zero);
        QVERIFY(catcher.boxes().isEmpty());
    }

    void aNameTypedAndConfirmedWithEnterLeavesNoListOpen() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        writeFile(path, "1000000001\r\n");
        auto form = openSequencerWindow();
        QVERIFY(form);
        BoxCatcher catcher;
        // A failed check in here leaves this handler, not the test function.
        catcher.onDialog = [path](QDialog* dialog) {
            // This is the object name of the name field in Qt's own file dialog, so the test
            // relies on that dialog being shown and not the system's.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Keys reach a dialog only once it has the keyboard: typed any sooner, the folder
            // part could be lost when the activation arrives midway.
            QTRY_VERIFY(QApplication::activeWindow() == dialog);
            // As a user types: the completer offers the folder's files meanwhile. The list is
            // waited for, so that the Return below is pressed while it is open.
            QTest::keyClicks(name, folderOf(path));
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClicks(name, QStringLiteral("seq"));
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClicks(name, QStringLiteral(".txt"));
            // This one key press has to confirm the dialog although the completer's list is open
            // above it.
            QTest::keyClick(name, Qt::Key_Return);
        };
        form->ButtonOuvrir->click();
        QCOMPARE(rowText(form->StringGrid1, 1), QStringLiteral("1000000001"));
        // Lets events run a little longer, so a list that opens late, after the dialog has closed,
        // is still seen.
        QTest::qWait(50);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    void savingOverAFileKeepsItsBackupBesideIt() {
        QTemporaryDir dir;
        // The current folder during the save. A backup or file written relative to it, and not
        // beside the saved file, would land here and fail the last check.
        QTemporaryDir elsewhere;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        writeFile(path, "1111111111\r\n");
        // An older backup is already there and must be replaced, not block the save.
        writeFile(dir.filePath(QStringLiteral("seq.BAK")), "older");
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());

        auto form = openSequencerWindow();
        QVERIFY(form);
        // The file open, as after an earlier save: it is replaced without a question.
        form->SequenceDocument1->saved(path);
        appendSteps(*form, 1);
        BoxCatcher catcher;
        QStringList dialogs;
        answerDialogs(catcher, dialogs, path);
        form->ButtonEnregistrer->click();
        // Put back before the checks below, since a failed check leaves the function at once and
        // this folder is then deleted.
        QDir::setCurrent(cwd);

        QVERIFY(catcher.boxes().isEmpty());
        QCOMPARE(readAll(path), QByteArray("0000000000\r\n0000000000\r\n"));
        // The backup holds what the file contained just before this save, and the older copy is
        // gone.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("seq.BAK"))), QByteArray("1111111111\r\n"));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // A save proposes the file that is open, folder and name, not the name last chosen in the
    // box; it replaces that file without a question, and asks before replacing any other.
    void theSaveBoxKnowsWhichFileIsOpen_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("answer"); // to the question, if one is asked
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("written");
        // Both rows that choose notes.txt expect this one question. They differ in the button
        // pressed, and so in whether the file is written.
        const QStringList asked{
            QStringLiteral("Le fichier « notes.txt » existe déjà. Le remplacer ?")};
        QTest::newRow("the open file") << "chenillard.txt"
                                       << "" << QStringList{} << true;
        QTest::newRow("another file, replaced") << "notes.txt"
                                                << "Remplacer" << asked << true;
        QTest::newRow("another file, kept") << "notes.txt"
                                            << "Annuler" << asked << false;
        QTest::newRow("a new file") << "classe.txt"
                                    << "" << QStringList{} << true;
    }

    void theSaveBoxKnowsWhichFileIsOpen() {
        QFETCH(QString, chosen);
        QFETCH(QString, answer);
        QFETCH(QStringList, questions);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString open = dir.filePath(QStringLiteral("chenillard.txt"));
        writeFile(open, "1000000001\r\n");
        const QByteArray notes = "pas une séquence\n";
        writeFile(dir.filePath(QStringLiteral("notes.txt")), notes);
        auto form = openSequencerWindow();
        QVERIFY(form);

        BoxCatcher catcher(BoxCatcher::Answer::Leave);
        QStringList proposed;
        QStringList asked;
        // Captured by reference below: one handler serves three dialogs, and the test changes the
        // target between them.
        QString target = elsewhere.filePath(QStringLiteral("classe.txt"));
        catcher.onDialog = [&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (!files) {
                dialog->reject();
                return;
            }
            // Read before selectFile() replaces it, as this is the name the box itself proposed.
            proposed << files->selectedFiles().value(0);
            files->selectFile(target);
            static_cast<QDialog*>(files)->accept(); // as the dialog's own button does
        };
        catcher.onBox = [&](QMessageBox* box) {
            asked << box->text();
            // Presses the button with the wanted text. If there is none, the box is closed by its
            // escape button, so an unexpected question cancels the action and is still listed.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer) {
                    button->click();
                    return;
                }
            box->escapeButton()->click();
        };
        // The box's last choice is a file elsewhere; then another file is opened and changed.
        form->ButtonEnregistrer->click();
        target = open;
        form->ButtonOuvrir->click();
        QCOMPARE(form->Sequencer1->stepCount(), 1);
        // Clicked as a user would, and not added with appendSteps(), because the new step has to
        // count as unsaved work.
        form->ButtonNouveauPas->click();

        target = dir.filePath(chosen);
        // Only the last box's proposal matters. The questions are not cleared, so one asked during
        // the earlier save or opening would fail the test as well.
        proposed.clear();
        form->ButtonEnregistrer->click();
        QCOMPARE(proposed, QStringList{open});
        QCOMPARE(asked, questions);
        // The opened step and the added step of zeros make two records. If the answer was to keep
        // the file, its bytes must be untouched.
        if (written)
            QCOMPARE(readAll(target), QByteArray("1000000001\r\n0000000000\r\n"));
        else
            QCOMPARE(readAll(target), notes);
        // A save that was called off leaves the work marked as unsaved.
        QCOMPARE(form->SequenceDocument1->hasUnsavedChanges(), !written);
    }

    void refusedLoadChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("caption");
        // One valid record of 12 bytes, from which several of the rows build their broken files.
        const QByteArray record("0000000000\r\n");
        QTest::newRow("empty") << QByteArray() << true << "Erreur 27";
        QTest::newRow("missing") << QByteArray() << false << "Erreur 27";
        // Three records less the last two bytes make 34 bytes, which is not a whole number of
        // records.
        QTest::newRow("last line end missing")
            << record.repeated(3).chopped(2) << true << "Erreur 27";
        // The first record is valid and the second is not, so a loader that filled the table as it
        // read would leave a trace.
        QTest::newRow("letter") << record + "0000a00000\r\n" << true << "Erreur 28";
        // Twelve lines of 11 bytes make 132, which is also 11 x 12. The length alone looks right,
        // so the fault has to be found in the line ends.
        QTest::newRow("line feeds only")
            << QByteArray("0000000000\n").repeated(12) << true << "Erreur 29";
        // Exactly 12 bytes, with the carriage return in place and only the line feed wrong. This
        // gives a different number from the row above.
        QTest::newRow("carriage return doubled")
            << QByteArray("0000000000\r\r") << true << "Erreur 30";
    }

    void refusedLoadChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        if (exists)
            writeFile(path, bytes);

        auto form = openSequencerWindow();
        QVERIFY(form);
        // Six steps, one painted cell and a current step other than 1 give a refused load
        // something to disturb.
        appendSteps(*form, 5);
        form->Sequencer1->paintCell(3, 1, One);
        form->Sequencer1->setCurrentStep(3);
        const QStringList table = allCells(form->StringGrid1);
        BoxCatcher catcher;
        QStringList dialogs;
        answerDialogs(catcher, dialogs, path);
        form->ButtonOuvrir->click();

        // One box and no more: a refusal is reported once.
        QCOMPARE(catcher.boxes().size(), 1);
        const CaughtBox box = catcher.boxes().front();
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.text, QStringLiteral("Fichier non valide"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList({"OK"}));
        QCOMPARE(allCells(form->StringGrid1), table);
        QCOMPARE(form->Sequencer1->stepCount(), 6);
        QCOMPARE(form->Sequencer1->currentStep(), 3);
    }

    void failedSaveIsReportedAndLosesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        // "plain" is created as an ordinary file, so no file can be made inside it.
        QTest::newRow("folder that cannot exist")
            << "plain/seq.txt"
            << "Erreur 31"
            << "Impossible d'enregistrer la séquence dans le fichier :\n%1/plain/seq.txt";
        // A folder already has the name the backup needs. Without a backup the save must stop,
        // leaving the old file as it was.
        QTest::newRow("backup name taken by a folder")
            << "seq.txt"
            << "Erreur 32"
            << "Impossible de créer la copie de sauvegarde :\n%1/seq.BAK\n"
               "La séquence n'a pas été enregistrée.";
    }

    void failedSaveIsReportedAndLosesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // Both obstacles are set up for both rows, and the name chosen decides which one is met.
        writeFile(dir.filePath(QStringLiteral("plain")), "plain");
        writeFile(dir.filePath(QStringLiteral("seq.txt")), "1111111111\r\n");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("seq.BAK")));

        auto form = openSequencerWindow();
        QVERIFY(form);
        // The file open, as after an earlier save: it is replaced without a question.
        form->SequenceDocument1->saved(dir.filePath(QStringLiteral("seq.txt")));
        appendSteps(*form, 2);
        const QStringList table = allCells(form->StringGrid1);
        BoxCatcher catcher;
        QStringList dialogs;
        answerDialogs(catcher, dialogs, dir.filePath(name));
        form->ButtonEnregistrer->click();

        QCOMPARE(catcher.boxes().size(), 1);
        const CaughtBox box = catcher.boxes().front();
        QCOMPARE(box.caption, caption);
        // The %1 in the expected text stands for the temporary folder, known only once the test
        // runs.
        QCOMPARE(box.text, text.arg(dir.path()));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList({"OK"}));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("seq.txt"))), QByteArray("1111111111\r\n"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("plain"))), QByteArray("plain"));
        // The full listing also catches a partly written or temporary file left in the folder. The
        // names are compared in sorted order.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"plain", "seq.BAK", "seq.txt"}));
        QCOMPARE(allCells(form->StringGrid1), table);
        // Two steps added to the window's first one make three, all still there after the failed
        // save.
        QCOMPARE(form->Sequencer1->stepCount(), 3);
    }

    void cancelChangesNothing() {
        QTemporaryDir dir;
        const QString cwd = QDir::currentPath();
        // The current folder is an empty one, so a file written in spite of the cancelling would
        // be found by the last check.
        QDir::setCurrent(dir.path());
        auto form = openSequencerWindow();
        QVERIFY(form);
        paintFiveSteps(*form);
        form->Sequencer1->setCurrentStep(2);
        const QStringList table = allCells(form->StringGrid1);

        BoxCatcher catcher;
        QStringList dialogs;
        // An empty path makes the handler cancel the dialogs.
        answerDialogs(catcher, dialogs, QString());
        form->ButtonOuvrir->click();
        form->ButtonEnregistrer->click();
        QDir::setCurrent(cwd);

        // Shows that both dialogs did open, so the unchanged table is the result of cancelling and
        // not of a button that did nothing.
        QCOMPARE(dialogs, QStringList({"OpenDialog1", "SaveDialog1"}));
        QVERIFY(catcher.boxes().isEmpty());
        QCOMPARE(allCells(form->StringGrid1), table);
        QCOMPARE(form->Sequencer1->stepCount(), 5);
        QCOMPARE(form->Sequencer1->currentStep(), 2);
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// The tests use real widgets, so this main creates a full QApplication.
QTEST_MAIN(TestSequencerFiles)
#include "tst_sequencer_files.moc"
