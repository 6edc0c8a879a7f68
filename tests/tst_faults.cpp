// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Faults of the board, the line and the file system. After each one the program goes on, has
// shown at most one message for it, and has lost nothing: the step table and the files on disk are
// as they were.
#include "BoxCatcher.h"
#include "FileDialogs.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "SequencerWindow.h"
#include "StepValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "core/Sequencer.h"
#include "core/StepTable.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/ComLed.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString noAnswerText = QStringLiteral("Pas de signal de réception !");
const QByteArray onRecord("1000000001\r\n");
const QByteArray offRecord("0000000000\r\n");

// What a fault must not lose: the step count and every cell, labels included.
QStringList tableOf(const FormUnderTest& form) {
    QStringList cells{QString::number(form.Sequencer1->stepCount())};
    for (int row = 0; row < StepTable::RowCount; ++row)
        for (int col = 0; col < StepTable::ColumnCount; ++col)
            cells << form.StringGrid1->cell(col, row);
    return cells;
}

// Handles events until no bytes have come in for a while.
bool waitUntilQuiet(ComPort& port) {
    QSignalSpy received(&port, &ComPort::OnRxChar);
    for (int wait = 0; wait < 100; ++wait) {
        received.clear();
        QTest::qWait(200);
        if (received.isEmpty())
            return true;
    }
    return false;
}

int openFileDescriptors() {
    return int(entries(QStringLiteral("/proc/self/fd")).size());
}

// Writes a whole short text to a file with system calls only.
bool writeSmallFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd == -1)
        return false;
    const bool done = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
    ::close(fd);
    return done;
}

// A tmpfs of 64 KiB. A child process mounts it in a mount namespace of its own (in a user
// namespace of its own too when it has no right to mount otherwise) and holds it while the test
// reaches it through that process's view of the files, /proc/<pid>/root. Nothing of it is seen
// by the rest of the system, and it goes with the child, whatever becomes of the test.
class SmallFileSystem {
public:
    SmallFileSystem() {
        const QByteArray mountPoint = QFile::encodeName(dir_.path());
        const bool root = ::geteuid() == 0;
        const QByteArray uidMap = "0 " + QByteArray::number(::geteuid()) + " 1";
        const QByteArray gidMap = "0 " + QByteArray::number(::getegid()) + " 1";
        int ready[2];
        int release[2];
        if (!dir_.isValid() || ::pipe(ready) == -1 || ::pipe(release) == -1)
            return;
        holder_ = ::fork();
        if (holder_ == 0) {
            // The parent has threads: nothing but system calls from here on.
            ::close(ready[0]);
            ::close(release[1]);
            bool done = root ? ::unshare(CLONE_NEWNS) == 0
                             : ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                                   writeSmallFile("/proc/self/setgroups", "deny") &&
                                   writeSmallFile("/proc/self/uid_map", uidMap) &&
                                   writeSmallFile("/proc/self/gid_map", gidMap);
            done = done && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           "size=64k") == 0;
            const char answer = done ? 1 : 0;
            [[maybe_unused]] ssize_t io = ::write(ready[1], &answer, 1);
            char ignored;
            io = ::read(release[0], &ignored, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 0;
        if (holder_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 1)
            path_ = QStringLiteral("/proc/%1/root%2").arg(holder_).arg(dir_.path());
        ::close(ready[0]);
    }
    ~SmallFileSystem() {
        ::close(release_);
        if (holder_ > 0)
            ::waitpid(holder_, nullptr, 0);
    }
    bool mounted() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + u'/' + name; }
    // Fills the file system with a file of its own until only the given free blocks are left.
    bool leaveFree(qint64 blocks) const {
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(path_).constData(), &fs) != 0)
            return false;
        const qint64 filler = (qint64(fs.f_bavail) - blocks) * qint64(fs.f_bsize);
        QFile file(filePath(QStringLiteral("filler")));
        return filler >= 0 && file.open(QIODevice::WriteOnly) &&
               file.write(QByteArray(filler, 'f')) == filler;
    }

private:
    QTemporaryDir dir_; // the mount point
    pid_t holder_ = -1;
    int release_ = -1;
    QString path_;
};

// Files opened by this thread are opened as the user nobody while it lives, even by root: on
// Linux the user that file access is checked against is each thread's own, and root's right to
// read any file goes with it. The window's handlers run on this thread, helper threads keep theirs.
class FileAccessAsNobody {
public:
    FileAccessAsNobody() : previous_(::setfsuid(Nobody)) {}
    ~FileAccessAsNobody() { ::setfsuid(previous_); }
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    uid_t previous_;
};

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup();

    // The board and the line.
    void floodOfRandomBytes();
    void lateAnswersHaltContinuousPlayOnce();
    void wrongAnswersHaltContinuousPlayOnce_data();
    void wrongAnswersHaltContinuousPlayOnce();
    void wrongAnswerWhileItsBoxIsOpen();
    void haltedPlayShowsWhereItStopped_data();
    void haltedPlayShowsWhereItStopped();
    void portClosedAndReopenedManyTimes();

    // Sequence files that cannot be read.
    void unreadableSequenceFile_data();
    void unreadableSequenceFile();
    void sequenceFileGrowingWhileOpened();

    // Saving where it cannot be done.
    void saveOntoAFullFileSystem_data();
    void saveOntoAFullFileSystem();

private:
    void openPort();
    void loadGoesOn(BoxCatcher& catcher, const QString& folder);

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<FormUnderTest> form_;
};

void FaultsTest::cleanup() {
    form_.reset();
    board_.reset();
}

void FaultsTest::openPort() {
    if (!board_)
        board_ = std::make_unique<VirtualBoard>();
    if (!form_)
        form_ = std::make_unique<FormUnderTest>();
    form_->ComPort1->settings().port = board_->portPath();
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
}

// A valid file still loads after the fault.
void FaultsTest::loadGoesOn(BoxCatcher& catcher, const QString& folder) {
    const QString path = folder + QStringLiteral("/good.txt");
    writeFile(path, onRecord + offRecord);
    const qsizetype boxes = catcher.boxes().size();
    chooseInFileDialogs(catcher, path);
    form_->ButtonOuvrir->click();
    QCOMPARE(catcher.boxes().size(), boxes);
    QCOMPARE(form_->Sequencer1->stepCount(), 2);
    QCOMPARE(form_->StringGrid1->cell(1, 1), QStringLiteral("1"));
    QCOMPARE(form_->StringGrid1->cell(0, 2), QStringLiteral("2 >>"));
}

void FaultsTest::floodOfRandomBytes() {
    openPort();
    setStepValues(*form_, {0x001, 0x2AA, 0x3FF});
    const QStringList table = tableOf(*form_);
    BoxCatcher boxes;

    QByteArray noise(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(20261215);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    noise[0] = 'x'; // a wrong answer from the first byte on
    board_->send(noise);
    // The board can only write as fast as the program reads: all of it gone means the program
    // kept reading.
    QVERIFY(board_->waitForOutputSent(60'000));
    QVERIFY(waitUntilQuiet(*form_->ComPort1));

    QCOMPARE(boxes.captions(), QStringList{"Erreur 07"});
    QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Erreur de transmission !"));
    QCOMPARE(tableOf(*form_), table);

    // The surplus of answers is reported on the next frame, after which the link is clean again.
    // The user reads that box while the board's answer comes in.
    QSignalSpy answers(form_->ComPort1, &ComPort::OnRxChar);
    boxes.onBox = [&](QMessageBox*) {
        QVERIFY(QTest::qWaitFor([&] { return !answers.isEmpty(); }));
    };
    form_->ButtonValidation->click();
    QCOMPARE(boxes.captions(), QStringList({"Erreur 07", "Erreur RS232"}));
    QCOMPARE(boxes.boxes().at(1).text, noAnswerText);
    form_->Button1toggle->click();
    form_->ButtonValidation->click();
    QVERIFY(board_->waitForFrames(2));
    QCOMPARE(board_->frames().last(), QByteArray("\x00\x01", 2));
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    QCOMPARE(boxes.boxes().size(), 2);
}

void FaultsTest::lateAnswersHaltContinuousPlayOnce() {
    openPort();
    setStepValues(*form_, {0x001, 0x002, 0x004, 0x008});
    form_->EditPas->setText(QStringLiteral("100"));
    form_->ButtonValidationDuree->click();
    const QStringList table = tableOf(*form_);
    board_->setAnswerDelay(250ms); // each answer comes after the next tick
    BoxCatcher boxes;
    // The user reads the box while the late answers come in: they are absorbed.
    boxes.onBox = [&](QMessageBox*) {
        QVERIFY(board_->waitForOutputSent());
        QVERIFY(QTest::qWaitFor([&] { return form_->BoardLink1->pendingAnswers() == 0; }));
    };

    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.captions(), QStringList{"Erreur RS232"});
    QCOMPARE(boxes.boxes().at(0).text, noAnswerText);
    QTRY_COMPARE(form_->EditPasnumero->text(), QStringLiteral("2"));
    QTest::qWait(300); // halted: no further tick
    QCOMPARE(board_->frameCount(), 2);
    QVERIFY(!form_->Timer1->isActive());
    QVERIFY(!form_->ButtonLecture->isEnabled());
    QCOMPARE(form_->BoardLink1->pendingAnswers(), 0);

    form_->ButtonStop->click();
    QVERIFY(form_->ButtonLecture->isEnabled());
    form_->Buttonpasapas->click(); // the next command goes out and is answered, late
    QVERIFY(board_->waitForFrames(3));
    QCOMPARE(board_->frames().last(), QByteArray("\x00\x01", 2));
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(tableOf(*form_), table);
}

// A board that answers every frame wrongly: one box, not one per frame, and play waits on "Arrêt",
// which has the keyboard focus once the box is answered.
void FaultsTest::wrongAnswersHaltContinuousPlayOnce_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("caption");
    QTest::newRow("wrong byte") << QByteArray("x") << QStringLiteral("Erreur 07");
    QTest::newRow("no answer") << QByteArray() << QStringLiteral("Erreur RS232");
}

void FaultsTest::wrongAnswersHaltContinuousPlayOnce() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, caption);
    form_ = std::make_unique<FormUnderTest>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    openPort();
    setStepValues(*form_, {0x001, 0x002, 0x004, 0x008, 0x010, 0x020});
    form_->EditPas->setText(QStringLiteral("100"));
    form_->ButtonValidationDuree->click();
    board_->setAnswer(answer);
    BoxCatcher boxes;
    // The user takes a while to read the box; ticks would come meanwhile if play went on.
    boxes.onBox = [](QMessageBox*) { QTest::qWait(350); };

    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1));
    QTest::qWait(350);
    QCOMPARE(boxes.captions(), QStringList{caption});
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Halted);
    QVERIFY(!form_->Timer1->isActive());
    const int frames = board_->frameCount();
    QVERIFY(frames <= 2);
    // The offscreen platform gives the window back no activation after a box: the focus it
    // gets again when it does is the one it keeps.
    QCOMPARE(form_->focusWidget(), form_->ButtonStop);

    QTest::keyClick(form_->focusWidget(), Qt::Key_Space);
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Idle);
    QVERIFY(form_->ButtonLecture->isEnabled());
    QCOMPARE(board_->frameCount(), frames);
    QCOMPARE(boxes.boxes().size(), 1);
}

// A fault that halts continuous play leaves "Pas n°", the grid's mark and "Sorties effectives"
// on the step whose frame went out last, and the title says the play is halted until "Arrêt".
void FaultsTest::haltedPlayShowsWhereItStopped_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("step"); // the last whose frame went out
    // A wrong answer comes back to the first frame; a missing one is found as the second goes.
    QTest::newRow("wrong byte") << QByteArray("x") << 1;
    QTest::newRow("no answer") << QByteArray() << 2;
}

void FaultsTest::haltedPlayShowsWhereItStopped() {
    QFETCH(QByteArray, answer);
    QFETCH(int, step);
    openPort();
    const QList<int> values{0x001, 0x002, 0x004, 0x008};
    setStepValues(*form_, values);
    form_->EditPas->setText(QStringLiteral("100"));
    form_->ButtonValidationDuree->click();
    board_->setAnswer(answer);
    const QAbstractItemModel* grid = form_->StringGrid1->model();
    // What the window shows: "Pas n°", the rows marked as playing, "Sorties effectives", and
    // whether the title says the play is halted.
    const auto shown = [this, grid] {
        QStringList marked;
        for (int row = 1; row <= 4; ++row)
            if (grid->data(grid->index(row - 1, 0), Qt::AccessibleTextRole)
                    .toString()
                    .endsWith(QStringLiteral(", en cours")))
                marked << QString::number(row);
        return QStringList{form_->EditPasnumero->text(), marked.join(u','),
                           form_->EditValeurHex->text(),
                           form_->windowTitle().endsWith(QStringLiteral(" – lecture interrompue"))
                               ? QStringLiteral("interrompue")
                               : QString()};
    };
    BoxCatcher boxes;
    QStringList whileBoxShown;
    boxes.onBox = [&](QMessageBox*) { whileBoxShown = shown(); };
    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1));
    QTRY_COMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Halted);

    QVERIFY(board_->waitForFrames(step));
    QCOMPARE(board_->frames().last(), frameOf(values.at(step - 1)));
    const QStringList expected{QString::number(step), QString::number(step),
                               outputValueText(OutputValue(values.at(step - 1))),
                               QStringLiteral("interrompue")};
    QCOMPARE(whileBoxShown, expected);
    QCOMPARE(shown(), expected);

    form_->ButtonStop->click();
    QCOMPARE(shown().mid(1, 1), QStringList{QString()});
    QCOMPARE(shown().last(), QString());
}

// Wrong answers that come while "Erreur de transmission !" is open are not shown on top of it.
void FaultsTest::wrongAnswerWhileItsBoxIsOpen() {
    openPort();
    board_->setAnswer("x");
    BoxCatcher boxes;
    boxes.onBox = [&](QMessageBox*) {
        if (boxes.boxes().size() > 1)
            return;
        // A frame that goes out while the box is shown is answered wrongly too.
        form_->SendOutputs();
        QVERIFY(board_->waitForFrames(2));
        QVERIFY(board_->waitForOutputSent());
        QTest::qWait(100);
    };
    form_->Button1toggle->click();
    form_->ButtonValidation->click();
    QVERIFY(boxes.waitForBoxes(1));
    QTest::qWait(200);
    QCOMPARE(boxes.captions(), QStringList{"Erreur 07"});
    // Once it is answered, the next wrong answer is shown again.
    form_->ButtonValidation->click();
    QVERIFY(boxes.waitForBoxes(2));
    QCOMPARE(boxes.captions(), QStringList({"Erreur 07", "Erreur 07"}));
}

void FaultsTest::portClosedAndReopenedManyTimes() {
    openPort();
    form_->Button2->click();
    const int descriptors = openFileDescriptors();
    BoxCatcher boxes;

    QList<QByteArray> sent;
    for (int cycle = 1; cycle <= 40; ++cycle) {
        form_->Button1->click();
        QVERIFY(form_->ComPort1->Connected());
        // Time for a stray byte, were it kept, to be taken as an answer on its own.
        if (cycle % 5 == 1 && cycle > 1)
            QTest::qWait(20);
        form_->Button1toggle->click(); // the option is back to deferred after each closing
        form_->ButtonValidation->click();
        sent << QByteArray("\x00", 1) + char(cycle % 2);
        QVERIFY(board_->waitForFrames(cycle));
        QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
        form_->Button2->click();
        QVERIFY(!form_->ComPort1->Connected());
        if (cycle % 5 == 0) {
            board_->send("U"); // a stray byte while the port is closed answers nothing
            QTRY_COMPARE(board_->bytesWaitingAtProgram(), 1);
        }
    }

    QCOMPARE(board_->frames(), sent);
    QVERIFY(boxes.boxes().isEmpty());
    QVERIFY(!form_->ComLed1->isLit());
    QCOMPARE(openFileDescriptors(), descriptors);
    // Released for good: another program can take the port now.
    ComPort other;
    other.settings().port = board_->portPath();
    other.setConnected(true);
    QVERIFY(other.Connected());
}

void FaultsTest::unreadableSequenceFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("no read access") << "no read access";
    QTest::newRow("reading fails") << "reading fails";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("endless device") << "endless device";
}

void FaultsTest::unreadableSequenceFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("seq.txt"));
    const bool noReadAccess = kind == "no read access";
    if (noReadAccess) {
        writeFile(path, onRecord);
        QVERIFY(QFile::setPermissions(path, {}));
        // Its folder open to all, so that only the file's own permissions stand in the way.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    } else if (kind == "reading fails") {
        path = QStringLiteral("/proc/self/mem"); // a plain file to stat, EIO at offset 0
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else {
        path = QStringLiteral("/dev/zero");
    }

    form_ = openSequencerWindow();
    QVERIFY(form_);
    setStepValues(*form_, {0x3FF, 0x000, 0x155});
    form_->Sequencer1->setCurrentStep(2);
    const QStringList table = tableOf(*form_);
    BoxCatcher catcher;
    chooseInFileDialogs(catcher, path);
    {
        // Root (as CI runs) would read the file whatever its permissions.
        std::optional<FileAccessAsNobody> asNobody;
        if (noReadAccess && ::geteuid() == 0)
            asNobody.emplace();
        if (noReadAccess)
            QVERIFY(!QFile(path).open(QIODevice::ReadOnly));
        form_->ButtonOuvrir->click();
    }

    QCOMPARE(catcher.captions(), QStringList{"Erreur 27"});
    QCOMPARE(catcher.boxes().at(0).text, QStringLiteral("Fichier non valide"));
    QCOMPARE(tableOf(*form_), table);
    QCOMPARE(form_->Sequencer1->currentStep(), 2);
    loadGoesOn(catcher, dir.path());
}

void FaultsTest::sequenceFileGrowingWhileOpened() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seq.txt"));
    writeFile(path, onRecord.repeated(100));
    form_ = openSequencerWindow();
    QVERIFY(form_);
    setStepValues(*form_, {0x3FF, 0x000});
    const QStringList table = tableOf(*form_);
    BoxCatcher catcher;
    chooseInFileDialogs(catcher, path);

    // Appends records in two writes each, so that a reader can find half a record at the end,
    // until the file is past the largest one there can be.
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        QFile file(path);
        if (!file.open(QIODevice::Append | QIODevice::Unbuffered))
            return;
        while (!stop && file.size() <= 2 * 12288) {
            file.write(onRecord.left(7));
            file.write(onRecord.mid(7));
            std::this_thread::sleep_for(100us);
        }
    });
    QTRY_VERIFY(QFileInfo(path).size() > 100 * 12); // growing
    form_->ButtonOuvrir->click();
    stop = true;
    writer.join();

    QVERIFY(catcher.boxes().size() <= 1);
    if (catcher.boxes().isEmpty()) {
        // The records the file had at one moment, all of them whole.
        QVERIFY(form_->Sequencer1->stepCount() > 100);
        for (int row = 1; row <= form_->Sequencer1->stepCount(); ++row)
            QCOMPARE(form_->StringGrid1->cell(10, row), QStringLiteral("1"));
    } else {
        QCOMPARE(catcher.captions(), QStringList{"Erreur 27"});
        QCOMPARE(tableOf(*form_), table);
    }
    loadGoesOn(catcher, dir.path());
}

void FaultsTest::saveOntoAFullFileSystem_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("freeBlocks");
    QTest::addColumn<QString>("caption");
    // 1024 steps take three blocks; the file's former content one more as its backup.
    QTest::newRow("no room for the new content") << 1024 << 2 << "Erreur 31";
    QTest::newRow("no room for the backup") << 2 << 1 << "Erreur 32";
}

void FaultsTest::saveOntoAFullFileSystem() {
    QFETCH(int, steps);
    QFETCH(int, freeBlocks);
    QFETCH(QString, caption);
    const SmallFileSystem disk;
    if (!disk.mounted())
        QSKIP("no right to mount a small file system here");
    const QString path = disk.filePath(QStringLiteral("seq.txt"));
    const QString backup = disk.filePath(QStringLiteral("seq.BAK"));
    const QByteArray former = offRecord.repeated(5);
    writeFile(path, former);
    writeFile(backup, "older");
    QVERIFY(disk.leaveFree(freeBlocks));
    const QStringList files = entries(disk.path());

    form_ = openSequencerWindow();
    QVERIFY(form_);
    setStepValues(*form_, QList<int>(steps, 0x201));
    const QStringList table = tableOf(*form_);
    // The file open, as after an earlier save: it is replaced without a question.
    form_->SequenceDocument1->saved(path);
    BoxCatcher catcher;
    chooseInFileDialogs(catcher, path);
    form_->ButtonEnregistrer->click();

    QCOMPARE(catcher.captions(), QStringList{caption});
    QCOMPARE(readAll(path), former);
    QCOMPARE(readAll(backup), QByteArray("older"));
    QCOMPARE(entries(disk.path()), files);
    QCOMPARE(tableOf(*form_), table);

    // Once there is room again, the same save goes through.
    QVERIFY(QFile::remove(disk.filePath(QStringLiteral("filler"))));
    form_->ButtonEnregistrer->click();
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(readAll(path), onRecord.repeated(steps));
    QCOMPARE(readAll(backup), former);
}

QTEST_MAIN(FaultsTest)
#include "tst_faults.moc"
