// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's save and load while the disk fails under them, the faults played through the C
// library's own calls (the disk fault library is linked in), and what a power cut at any moment of
// a save would leave. After any fault the user has been told once, and the file and its backup
// each hold a whole content that was there before or was being saved.
#include "BoxCatcher.h"
#include "FileDialogs.h"
#include "FormUnderTest.h"
#include "SequencerWindow.h"
#include "StepValues.h"
#include "TestFiles.h"
#include "core/StepTable.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QByteArray onRecord("1000000001\r\n");
const QByteArray offRecord("0000000000\r\n");
const QByteArray olderBackup = offRecord.repeated(7);
const QByteArray former = offRecord.repeated(5);
const QByteArray saved = onRecord.repeated(3);

// The faults are told to every call made while the variable is set.
class DiskFaults {
public:
    explicit DiskFaults(const QByteArray& rules) { qputenv("DISK_FAULTS", rules); }
    ~DiskFaults() { qunsetenv("DISK_FAULTS"); }
    DiskFaults(const DiskFaults&) = delete;
    DiskFaults& operator=(const DiskFaults&) = delete;
};

// Whether the disk fault library stands in front of this process's calls.
bool faultsAreInjected() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe"));
    writeFile(path, "probe");
    const DiskFaults faults("open:EIO:" + QFile::encodeName(path));
    return !QFile(path).open(QIODevice::ReadOnly);
}

QString inodeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino);
}

enum class Before { Nothing, File, FileAndBackup };

// Lays out the files a save starts from; a file, when there is one, has a backup beside it.
void layOut(const QString& dir, Before before) {
    if (before != Before::Nothing)
        writeFile(dir + QStringLiteral("/seq.txt"), former);
    if (before == Before::FileAndBackup)
        writeFile(dir + QStringLiteral("/seq.BAK"), olderBackup);
}

} // namespace

class DiskFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { form_.reset(); }

    void saveUnderADiskFault_data();
    void saveUnderADiskFault();
    void loadUnderADiskFault_data();
    void loadUnderADiskFault();
    void exportUnderADiskFault_data();
    void exportUnderADiskFault();
    void everyNameOfASaveSurvivesAPowerCut_data();
    void everyNameOfASaveSurvivesAPowerCut();

private:
    void saveThroughTheWindow(BoxCatcher& catcher, const QString& path);

    std::unique_ptr<FormUnderTest> form_;
};

void DiskFaultsTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY2(faultsAreInjected(), "the disk fault library is not in front of the C library");
}

void DiskFaultsTest::saveThroughTheWindow(BoxCatcher& catcher, const QString& path) {
    form_ = openSequencerWindow();
    QVERIFY(form_);
    setStepValues(*form_, {0x201, 0x201, 0x201});
    // The file open, as after an earlier save: it is replaced without a question.
    form_->SequenceDocument1->saved(path);
    chooseInFileDialogs(catcher, path);
    form_->ButtonEnregistrer->click();
}

void DiskFaultsTest::saveUnderADiskFault_data() {
    QTest::addColumn<QByteArray>("rule"); // %D stands for the folder
    QTest::addColumn<QString>("caption"); // none when the fault finds no call to fail
    QTest::addColumn<int>("before");

    // A save's calls in their order: the new content goes to an unnamed file in the folder
    // ("#..."), written and synced; the file is read and copied to another unnamed file, synced,
    // named seq.BAK, the folder synced; the new content is synced again and named seq.txt, the
    // folder synced. When there is no file yet, the backup's calls are not made, and a fault set
    // on the n-th call of a kind may fall on a later call of the file's own, or on none. The file
    // dialog reads the folder too, never these names.
    const struct {
        const char* name;
        const char* rule;
        const char* whenNew; // the box's caption, or "" for none
        const char* whenExisting;
    } faults[] = {
        {"creating the new content", "open:%E:%D/#*:1", "Erreur 31", "Erreur 31"},
        {"writing the new content", "write:%E:%D/*:1", "Erreur 31", "Erreur 31"},
        {"syncing the new content", "sync:%E:%D/*:1", "Erreur 31", "Erreur 31"},
        {"opening the file to copy it", "open:%E:%D/seq.txt", "", "Erreur 32"},
        {"reading the file to copy it", "read:%E:%D/seq.txt", "", "Erreur 32"},
        {"creating the backup", "open:%E:%D/#*:2", "", "Erreur 32"},
        {"writing the backup", "write:%E:%D/*:2", "", "Erreur 32"},
        {"syncing the backup", "sync:%E:%D/#*:2", "Erreur 31", "Erreur 32"},
        {"naming the backup", "rename:%E:%D/seq.BAK", "", "Erreur 32"},
        {"syncing the folder", "sync:%E:%D:1", "Erreur 31", "Erreur 32"},
        {"naming the file", "rename:%E:%D/seq.txt", "Erreur 31", "Erreur 31"},
        {"syncing the folder after the file's name", "sync:%E:%D:2", "", "Erreur 31"},
        {"every call in the folder", "open:%E:%D/*;write:%E:%D/*;sync:%E:%D*;rename:%E:%D/*",
         "Erreur 31", "Erreur 31"},
    };
    const char* errors[] = {"EIO", "ENOSPC", "EROFS", "EDQUOT"};
    const struct {
        const char* name;
        Before before;
    } starts[] = {{"new file", Before::Nothing},
                  {"existing file", Before::File},
                  {"file and backup", Before::FileAndBackup}};
    int index = 0;
    for (const auto& fault : faults) {
        const char* error = errors[index++ % std::size(errors)];
        for (const auto& start : starts) {
            const char* caption =
                start.before == Before::Nothing ? fault.whenNew : fault.whenExisting;
            QTest::addRow("%s, %s, %s", fault.name, error, start.name)
                << QByteArray(fault.rule).replace("%E", error) << QString::fromLatin1(caption)
                << int(start.before);
        }
    }
}

// In every row: one box that names the failure, or none when the fault had nothing to fail; the
// file holds the whole former content or the whole new one, the backup the whole former backup
// or the file's whole former content, and nothing else is left in the folder.
void DiskFaultsTest::saveUnderADiskFault() {
    QFETCH(QByteArray, rule);
    QFETCH(QString, caption);
    QFETCH(int, before);
    QTemporaryDir dir;
    layOut(dir.path(), Before(before));
    const QString path = dir.filePath(QStringLiteral("seq.txt"));
    const QString backup = dir.filePath(QStringLiteral("seq.BAK"));
    const QByteArray formerBackup = readAll(backup);
    const QStringList files = QStringList{QStringLiteral("seq.BAK"), QStringLiteral("seq.txt")};

    BoxCatcher catcher;
    {
        const DiskFaults faults(rule.replace("%D", QFile::encodeName(dir.path())));
        saveThroughTheWindow(catcher, path);
    }

    const QByteArray file = readAll(path);
    const QByteArray kept = readAll(backup);
    if (caption.isEmpty()) {
        QCOMPARE(catcher.boxes().size(), 0);
        QCOMPARE(file, saved);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("seq.txt")});
        return;
    }
    QCOMPARE(catcher.captions(), QStringList{caption});
    const QString named = caption == u"Erreur 31" ? path : backup;
    QVERIFY2(catcher.boxes().at(0).text.contains(named), qPrintable(catcher.boxes().at(0).text));
    QVERIFY2(file == "<missing>" || file == former || file == saved, file.constData());
    QVERIFY2(kept == formerBackup || kept == former, kept.constData());
    QStringList left = entries(dir.path());
    for (const QString& name : left)
        QVERIFY2(files.contains(name), qPrintable(left.join(u' ')));

    // Once the disk is well again, the same save goes through.
    catcher.clear();
    form_->ButtonEnregistrer->click();
    QCOMPARE(catcher.boxes().size(), 0);
    QCOMPARE(readAll(path), saved);
}

void DiskFaultsTest::loadUnderADiskFault_data() {
    QTest::addColumn<QByteArray>("rule"); // %F stands for the file
    QTest::newRow("opening, EIO") << QByteArray("open:EIO:%F");
    QTest::newRow("opening, EACCES") << QByteArray("open:EACCES:%F");
    QTest::newRow("reading, EIO") << QByteArray("read:EIO:%F");
}

// A file the disk fails to give is refused as one that cannot be read, and the table stays.
void DiskFaultsTest::loadUnderADiskFault() {
    QFETCH(QByteArray, rule);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seq.txt"));
    writeFile(path, onRecord.repeated(StepTable::MaxSteps));
    form_ = openSequencerWindow();
    QVERIFY(form_);
    setStepValues(*form_, {0x3FF, 0x000, 0x155});
    const int steps = form_->Sequencer1->stepCount();
    BoxCatcher catcher;
    chooseInFileDialogs(catcher, path);
    {
        const DiskFaults faults(rule.replace("%F", QFile::encodeName(path)));
        form_->ButtonOuvrir->click();
    }
    QCOMPARE(catcher.captions(), QStringList{"Erreur 27"});
    QCOMPARE(catcher.boxes().at(0).text, QStringLiteral("Fichier non valide"));
    QCOMPARE(form_->Sequencer1->stepCount(), steps);
    QCOMPARE(form_->StringGrid1->cell(1, 1), QStringLiteral("1"));
}

void DiskFaultsTest::exportUnderADiskFault_data() {
    QTest::addColumn<QByteArray>("rule"); // %D stands for the folder
    QTest::newRow("creating it, EROFS") << QByteArray("open:EROFS:%D/#*");
    QTest::newRow("writing it, ENOSPC") << QByteArray("write:ENOSPC:%D/*");
    QTest::newRow("syncing it, EIO") << QByteArray("sync:EIO:%D/*");
    QTest::newRow("syncing the folder, EDQUOT") << QByteArray("sync:EDQUOT:%D");
}

// "Exporter…" under a failing disk: one box that names the file and the system's reason, and no
// file left half written under its name or beside it.
void DiskFaultsTest::exportUnderADiskFault() {
    QFETCH(QByteArray, rule);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.vcd"));
    form_ = openSequencerWindow();
    QVERIFY(form_);
    setStepValues(*form_, {0x201, 0x002});
    BoxCatcher catcher;
    chooseInFileDialogs(catcher, path);
    {
        const DiskFaults faults(rule.replace("%D", QFile::encodeName(dir.path())));
        form_->ActionExporter->trigger();
    }
    QCOMPARE(catcher.captions(), QStringList{QStringLiteral("Erreur")});
    const QString text = catcher.boxes().at(0).text;
    QVERIFY2(text.startsWith(QStringLiteral("Impossible d'écrire le fichier :\n") + path + u'\n'),
             qPrintable(text));
    const QStringList left = entries(dir.path());
    QVERIFY2(left.isEmpty() || (left == QStringList{QStringLiteral("table.vcd")} &&
                                readAll(path).endsWith("#2000000\n")),
             qPrintable(left.join(u' ')));
}

void DiskFaultsTest::everyNameOfASaveSurvivesAPowerCut_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("name");
    QTest::newRow("new file") << int(Before::Nothing) << "seq.txt";
    QTest::newRow("existing file") << int(Before::File) << "seq.txt";
    QTest::newRow("file and backup") << int(Before::FileAndBackup) << "seq.txt";
    QTest::newRow("file named as its own backup") << int(Before::Nothing) << "seq.BAK";
}

// A power cut keeps what was synced: a content whose name was given before it reached the disk
// would come back empty or torn, and a name the folder was not synced after could vanish. So
// every content is synced after its last write and before it is named, the backup is named
// before the file loses its former content, and the folder is synced after the last name,
// before the save says it is done.
void DiskFaultsTest::everyNameOfASaveSurvivesAPowerCut() {
    QFETCH(int, before);
    QFETCH(QString, name);
    QTemporaryDir dir;
    layOut(dir.path(), Before(before));
    const QString path = dir.filePath(name);
    QTemporaryDir traceDir;
    const QString traceFile = traceDir.filePath(QStringLiteral("trace"));
    BoxCatcher catcher;
    qputenv("DISK_TRACE", QFile::encodeName(traceFile));
    saveThroughTheWindow(catcher, path);
    qunsetenv("DISK_TRACE");
    QCOMPARE(catcher.boxes().size(), 0);
    QCOMPARE(readAll(path), saved);

    const QString folder = inodeOf(dir.path());
    QHash<QString, int> lastWrite;
    QHash<QString, int> lastSync;
    int folderSynced = -1;
    int lastNamed = -1;
    QStringList named;
    const QList<QByteArray> lines = readAll(traceFile).split('\n');
    for (int at = 0; at < lines.size(); ++at) {
        const QStringList words = QString::fromUtf8(lines[at]).split(u' ');
        if (words[0] == u"write") {
            lastWrite[words[1]] = at;
        } else if (words[0] == u"sync") {
            lastSync[words[1]] = at;
            if (words[1] == folder)
                folderSynced = at;
        } else if (words[0] == u"name" && words[2] == folder) {
            const QString inode = words[1];
            const QString target = words.mid(3).join(u' ');
            QVERIFY2(lastSync.value(inode, -1) > lastWrite.value(inode, -1),
                     qPrintable(target + " named before its content was synced"));
            // Not the temporary names it is given on its way.
            const QString file = target.mid(dir.path().size() + 1);
            if (file == u"seq.txt" || file == u"seq.BAK")
                named << file;
            lastNamed = at;
        }
    }
    QVERIFY2(lastNamed >= 0, "no name given in the folder");
    QVERIFY2(folderSynced > lastNamed, "the folder was not synced after the last name");
    QStringList expected{name};
    if (Before(before) != Before::Nothing)
        expected.prepend(QStringLiteral("seq.BAK"));
    QCOMPARE(named, expected);
}

QTEST_MAIN(DiskFaultsTest)
#include "tst_disk_faults.moc"
