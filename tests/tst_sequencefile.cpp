// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestFiles.h"
#include "core/SequenceFile.h"
#include "core/SequenceSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using SequenceFile::SaveFailure;
using SequenceFile::Verdict;

namespace {

// A record is 12 bytes: ten channel digits, a carriage return and a line feed. 1024 records give
// 12288 bytes, the largest valid file.
QByteArray records(int count, const QByteArray& record = "0000000000\r\n") {
    return record.repeated(count);
}

// Stands for a full disk: the kernel refuses to let this process grow any file past the
// limit, and that holds for root too.
class FileSizeLimit {
public:
    // Must be made just before the save under test and destroyed just after it, because the limit
    // holds for the whole process and not for one file.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write past
        // the limit fails with an error that the code under test can report.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Also runs when a test leaves the scope early through QSKIP, so the next tests get the former
    // limit and signal handler back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

// Bytes this process has read through read calls so far, or -1 where the kernel does not say.
qint64 bytesReadSoFar() {
    // The rchar line counts the bytes returned by read calls, whether they came from the disk or
    // from the cache, so a difference of two readings shows how much the code in between read.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// What stands at the path when the file is read: a file with the row's bytes, nothing, a folder, a
// 4 GiB file or a device without end.
enum class Fixture { File, Missing, Folder, HugeSparseFile, Device };

} // namespace

// The tests cover reading, text, writing, backup names and saving. A slot whose name ends in _data
// fills the rows for the slot of the same name without it. The saving tests work in a temporary
// folder of their own and compare its whole listing, so that a stray file left behind shows too.
class TestSequenceFile : public QObject {
    Q_OBJECT
private slots:
    void readsOrRefuses_data() {
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<int>("steps");

        const Fixture file = Fixture::File;
        // 12 records of 11 bytes make 132 bytes, which is also 11 records of 12. The size passes,
        // and only the line feed in the carriage return's place gives the file away.
        QByteArray lineFeedsOnly = QByteArray("0000000000\n").repeated(12);
        QByteArray twoBadRecords = records(3);
        // Offsets count from 0 and records are 12 bytes long: 11 is the last byte of record 1, and
        // record 3 starts at 24.
        twoBadRecords[11] = '\r';    // record 1, line feed place
        twoBadRecords[24 + 3] = 'x'; // record 3, channel place

        QTest::newRow("empty") << file << QByteArray() << Verdict::WrongSize << 0;
        QTest::newRow("12289 bytes") << file << records(1024) + "0" << Verdict::WrongSize << 0;
        // 12300 bytes is a whole number of records, so this row is about the upper limit alone.
        QTest::newRow("1025 records") << file << records(1025) << Verdict::WrongSize << 0;
        // 60 bytes less 2 leaves 58, not a multiple of 12: the last record needs its line end too.
        QTest::newRow("last line end missing")
            << file << records(5).chopped(2) << Verdict::WrongSize << 0;
        QTest::newRow("extra byte") << file << records(5) + "\n" << Verdict::WrongSize << 0;
        QTest::newRow("line feeds only, 12 records of 11 bytes")
            << file << lineFeedsOnly << Verdict::BadCarriageReturn << 0;
        // 55 bytes is not a multiple of 12, so the size is refused before a line end is looked at,
        // unlike the row above.
        QTest::newRow("line feeds only, 5 records of 11 bytes")
            << file << QByteArray("0000000000\n").repeated(5) << Verdict::WrongSize << 0;
        QTest::newRow("digit 2") << file << records(2) + "0000200000\r\n"
                                 << Verdict::BadChannel << 0;
        QTest::newRow("space") << file << QByteArray(" 000000000\r\n") << Verdict::BadChannel << 0;
        QTest::newRow("letter") << file << QByteArray("000000000a\r\n") << Verdict::BadChannel << 0;
        QTest::newRow("line feed doubled")
            << file << QByteArray("0000000000\n\n") << Verdict::BadCarriageReturn << 0;
        QTest::newRow("carriage return doubled")
            << file << QByteArray("0000000000\r\r") << Verdict::BadLineFeed << 0;
        QTest::newRow("bad bytes in records 1 and 3: record 1 decides")
            << file << twoBadRecords << Verdict::BadLineFeed << 0;
        QTest::newRow("exactly 12288 valid bytes")
            << file << records(1024, "1010101010\r\n") << Verdict::Valid << 1024;
        QTest::newRow("one step") << file << QByteArray("1111111111\r\n") << Verdict::Valid << 1;
        // What cannot be read as a file gets the same verdict as an empty one; there is no
        // separate verdict for it in these rows.
        QTest::newRow("missing file")
            << Fixture::Missing << QByteArray() << Verdict::WrongSize << 0;
        QTest::newRow("folder") << Fixture::Folder << QByteArray() << Verdict::WrongSize << 0;
        QTest::newRow("4 GiB file, never read")
            << Fixture::HugeSparseFile << QByteArray() << Verdict::WrongSize << 0;
        QTest::newRow("endless device")
            << Fixture::Device << QByteArray() << Verdict::WrongSize << 0;
    }

    void readsOrRefuses() {
        QFETCH(Fixture, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(Verdict, verdict);
        QFETCH(int, steps);

        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("seq.txt"));
        switch (fixture) {
        case Fixture::File:
            writeFile(path, bytes);
            break;
        case Fixture::Missing:
            break;
        case Fixture::Folder:
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("seq.txt")));
            break;
        case Fixture::HugeSparseFile: {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // The cast comes before the shift because 4 << 30 is 2^32, too large for a 32-bit int.
            // Nothing is written, so on a file system with sparse files it takes next to no space.
            QVERIFY(huge.resize(qint64(4) << 30));
            break;
        }
        case Fixture::Device:
            // Reading /dev/zero never reaches an end, so a read without a bound of its own would
            // not come back.
            path = QStringLiteral("/dev/zero");
            break;
        }

        // Where this is -1 the check on the bytes read is left out, and the verdict and steps are
        // still compared.
        const qint64 before = bytesReadSoFar();
        const SequenceFile::ReadResult result = SequenceFile::read(path);
        const qint64 read = bytesReadSoFar() - before;
        QCOMPARE(result.verdict, verdict);
        // A refused file gives no steps at all, not the good records before the bad one.
        QCOMPARE(int(result.steps.size()), steps);
        // Never more than one byte past the largest valid file (a little slack for the
        // counter's own reading).
        if (before >= 0)
            QVERIFY2(read <= SequenceFile::MaxSize + 1 + 4096, qPrintable(QString::number(read)));
        if (verdict == Verdict::Valid)
            QCOMPARE(SequenceFile::write(result.steps), bytes);
    }

    // Steps copied as text and pasted back: the file's rules, a lone line feed also ending a
    // line, any number of steps.
    void readsText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Verdict>("verdict");
        // Kept as bytes so that text with lone line feeds is compared with its form in the file. A
        // refused text has no steps, and writing none gives no bytes.
        QTest::addColumn<QByteArray>("steps"); // as the file writes them

        QTest::newRow("the file's own records")
            << QByteArray("1000000001\r\n0000000000\r\n") << Verdict::Valid
            << QByteArray("1000000001\r\n0000000000\r\n");
        QTest::newRow("lone line feeds, as a text editor leaves them")
            << QByteArray("1000000001\n0110000000\n") << Verdict::Valid
            << QByteArray("1000000001\r\n0110000000\r\n");
        QTest::newRow("both line ends mixed")
            << QByteArray("1111111111\n0000000001\r\n") << Verdict::Valid
            << QByteArray("1111111111\r\n0000000001\r\n");
        // 1500 is above the 1024 steps of a file: that limit does not apply to text.
        QTest::newRow("more steps than a file holds")
            << records(1500) << Verdict::Valid << records(1500);
        QTest::newRow("empty") << QByteArray() << Verdict::WrongSize << QByteArray();
        QTest::newRow("last line end missing")
            << QByteArray("0000000000\n1111111111") << Verdict::WrongSize << QByteArray();
        // The text stops where the line feed should be, so it counts as cut short (WrongSize). Two
        // rows of this kind differ: with more text after the carriage return the verdict is
        // BadLineFeed.
        QTest::newRow("carriage return without its line feed at the end")
            << QByteArray("0000000000\r") << Verdict::WrongSize << QByteArray();
        // Nine digits only, so the line feed stands in the tenth channel's place and is judged as
        // a channel.
        QTest::newRow("a line too short")
            << QByteArray("000000000\n") << Verdict::BadChannel << QByteArray();
        // Ten digits are taken as channels; the eleventh stands where the line must end.
        QTest::newRow("a line too long")
            << QByteArray("00000000001\n") << Verdict::BadCarriageReturn << QByteArray();
        QTest::newRow("an empty line")
            << QByteArray("0000000000\n\n") << Verdict::BadChannel << QByteArray();
        // The character after the first carriage return is '0' and not a line feed, which decides
        // before the unfinished second line does.
        QTest::newRow("lone carriage return")
            << QByteArray("0000000000\r0000000000\r") << Verdict::BadLineFeed << QByteArray();
        QTest::newRow("words") << QByteArray("Voie 1\n") << Verdict::BadChannel << QByteArray();
        QTest::newRow("a bad line after good ones") << records(3) + "00x0000000\n"
                                                    << Verdict::BadChannel << QByteArray();
    }

    void readsText() {
        QFETCH(QByteArray, text);
        QFETCH(Verdict, verdict);
        QFETCH(QByteArray, steps);
        // Unlike read, parseText takes the bytes directly, so no file is needed here.
        const SequenceFile::ReadResult result = SequenceFile::parseText(text);
        QCOMPARE(result.verdict, verdict);
        QCOMPARE(SequenceFile::write(result.steps), steps);
        if (verdict == Verdict::Valid)
            QCOMPARE(SequenceFile::text(result.steps), QString::fromLatin1(steps));
    }

    void writesRecordsInColumnOrder() {
        // The empty braces set all ten channels to false; without them their values would be
        // undefined.
        StepTable::Step first{};
        first.front() = true; // Voie 10
        first.back() = true;  // Voie 1
        const QByteArray bytes = SequenceFile::write({first, StepTable::Step{}});
        // Hex shows the line ends as well: 31 is '1', 30 is '0', and 0d 0a is the carriage return
        // and line feed.
        QCOMPARE(bytes.toHex(' '), QByteArray("31 30 30 30 30 30 30 30 30 31 0d 0a "
                                              "30 30 30 30 30 30 30 30 30 30 0d 0a"));
    }

    // One channel on per record, so that a record read or written the wrong way round shows:
    // the first byte is Voie 10 (step index 0, grid column 1), the tenth Voie 1.
    void recordOfOneChannel_data() {
        // Index i is Voie 10 - i: index 0 is Voie 10, index 5 is Voie 5 and index 9 is Voie 1.
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("Voie 10") << 0 << QByteArray("1000000000\r\n");
        QTest::newRow("Voie 9") << 1 << QByteArray("0100000000\r\n");
        QTest::newRow("Voie 5") << 5 << QByteArray("0000010000\r\n");
        QTest::newRow("Voie 1") << 9 << QByteArray("0000000001\r\n");
    }

    void recordOfOneChannel() {
        QFETCH(int, index);
        QFETCH(QByteArray, record);
        StepTable::Step step{};
        step.at(std::size_t(index)) = true;

        // Writing and reading are each compared with a fixed record or step. A round trip alone
        // would pass if both had the order reversed.
        QCOMPARE(SequenceFile::write({step}), record);
        const SequenceFile::ReadResult result = SequenceFile::parse(record);
        QCOMPARE(result.verdict, Verdict::Valid);
        QCOMPARE(result.steps.size(), std::size_t(1));
        QVERIFY(result.steps.front() == step);
    }

    void fiveStepsRoundTrip() {
        StepTable table;
        // fill returns the number of steps, which steps(count) needs below because the table's
        // grid has a fixed number of rows.
        const qint32 count = table.fill(std::vector<StepTable::Step>(5));
        table.setCell(1, 1, QStringLiteral("1"));
        // Cells are given as column, then row: this is Voie 1 of step 5, the opposite corner of
        // the used part from column 1, row 1.
        table.setCell(10, 5, QStringLiteral("1"));
        table.setCell(5, 3, QStringLiteral("1"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        QCOMPARE(SequenceFile::save(path, SequenceFile::write(table.steps(count))),
                 SaveFailure::None);
        // Five records of 12 bytes.
        QCOMPARE(QFileInfo(path).size(), 60);

        const SequenceFile::ReadResult result = SequenceFile::read(path);
        QCOMPARE(result.verdict, Verdict::Valid);
        StepTable loaded;
        QCOMPARE(loaded.fill(result.steps), 5);
        QCOMPARE(loaded.cell(0, 5), QStringLiteral("5 >>"));
        // The whole grid is compared, headings and the rows past step 5 included, so a leftover in
        // an unused row shows as well.
        for (int row = 0; row < StepTable::RowCount; ++row)
            for (int col = 0; col < StepTable::ColumnCount; ++col)
                QCOMPARE(loaded.cell(col, row), table.cell(col, row));
    }

    void backupPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("backup");
        QTest::newRow("extension") << "/d/seq.txt"
                                   << "/d/seq.BAK";
        QTest::newRow("no extension") << "/d/seq"
                                      << "/d/seq.BAK";
        // Only the last extension is replaced.
        QTest::newRow("two dots") << "/d/seq.v2.txt"
                                  << "/d/seq.v2.BAK";
        QTest::newRow("trailing dot") << "/d/seq."
                                      << "/d/seq.BAK";
        // A dot at the start of the name begins no extension, so .BAK is added and the name is
        // kept.
        QTest::newRow("hidden file") << "/d/.seq"
                                     << "/d/.seq.BAK";
        // A search for the last dot of the whole path would give "/d/v1.BAK", in another folder.
        QTest::newRow("dot in the folder only") << "/d/v1.0/seq"
                                                << "/d/v1.0/seq.BAK";
    }

    void backupPath() {
        QFETCH(QString, path);
        QFETCH(QString, backup);
        QCOMPARE(SequenceFile::backupPath(path), backup);
    }

    void keepsFormerContentBesideTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("backupName");
        QTest::addColumn<bool>("olderBackup");
        QTest::newRow("first backup") << "seq.txt"
                                      << "seq.BAK" << false;
        QTest::newRow("older backup replaced") << "seq.txt"
                                               << "seq.BAK" << true;
        // With its extension the name has 204 characters, below the 255 bytes that Linux file
        // systems commonly allow, so the save has to work with it.
        const QString longName = QString(200, u'n');
        QTest::newRow("long name") << longName + ".txt" << longName + ".BAK" << true;
        // No other name to keep the former content under: the file is simply replaced.
        QTest::newRow("file named as its own backup") << "seq.BAK"
                                                      << "seq.BAK" << false;
    }

    void keepsFormerContentBesideTheFile() {
        QFETCH(QString, name);
        QFETCH(QString, backupName);
        QFETCH(bool, olderBackup);

        QTemporaryDir dir;
        QTemporaryDir elsewhere; // the working directory must play no part
        const QString oldCwd = QDir::currentPath();
        // A backup or helper file made under a relative name would land in this folder, which must
        // still be empty at the end.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const QString path = dir.filePath(name);
        // The former content differs from the new in both digits and length, so a mix of the two
        // cannot pass for either.
        writeFile(path, records(2, "1111111111\r\n"));
        if (olderBackup)
            writeFile(dir.filePath(backupName), "older");

        const SaveFailure failure = SequenceFile::save(path, records(3));
        // Set back before the comparisons, since a failed QCOMPARE leaves the function at once and
        // the next tests would start in a folder that has been removed.
        QDir::setCurrent(oldCwd);
        QCOMPARE(failure, SaveFailure::None);
        QCOMPARE(readAll(path), records(3));
        if (backupName == name) {
            QCOMPARE(entries(dir.path()), QStringList({name}));
        } else {
            QCOMPARE(readAll(dir.filePath(backupName)), records(2, "1111111111\r\n"));
            QCOMPARE(entries(dir.path()), QStringList({backupName, name}));
        }
        QVERIFY(entries(elsewhere.path()).isEmpty());
    }

    void newFileGetsNoBackup() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        QCOMPARE(SequenceFile::save(path, records(1)), SaveFailure::None);
        QCOMPARE(entries(dir.path()), QStringList({QStringLiteral("seq.txt")}));
    }

    void folderThatCannotExist() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("plain")), "plain");
        // A path that leads through a plain file cannot be made into a folder, not even by root,
        // whom missing write permission would not stop.
        const QString path = dir.filePath(QStringLiteral("plain/seq.txt"));
        QCOMPARE(SequenceFile::save(path, records(1)), SaveFailure::Write);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("plain"))), QByteArray("plain"));
        QCOMPARE(entries(dir.path()), QStringList({QStringLiteral("plain")}));
    }

    void backupImpossibleWritesNothing_data() {
        QTest::addColumn<bool>("backupIsFolder");
        QTest::newRow("backup name taken by a folder") << true;
        // Copying the content to the link would write it over the file itself.
        QTest::newRow("backup name a link to the file") << false;
    }

    void backupImpossibleWritesNothing() {
        QFETCH(bool, backupIsFolder);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        writeFile(path, records(2, "1111111111\r\n"));
        if (backupIsFolder) {
            // The folder inside keeps seq.BAK from being empty, so it cannot be replaced by a
            // rename or removed by a plain rmdir.
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("seq.BAK/inside")));
        } else {
            // The link's target is relative and so resolves in the link's own folder, to seq.txt
            // itself.
            QVERIFY(
                QFile::link(QStringLiteral("seq.txt"), dir.filePath(QStringLiteral("seq.BAK"))));
        }
        const QStringList before = entries(dir.path());

        // The failure is Backup and the file is unchanged: new content is not put in place while
        // the former has nowhere to go.
        QCOMPARE(SequenceFile::save(path, records(3)), SaveFailure::Backup);
        QCOMPARE(readAll(path), records(2, "1111111111\r\n"));
        QCOMPARE(entries(dir.path()), before);
        if (backupIsFolder)
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("seq.BAK/inside"))).isDir());
    }

    void fullDiskLosesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("file and its backup") << "seq.txt";
        QTest::newRow("file named as its own backup") << "seq.BAK";
    }

    void fullDiskLosesNothing() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QString backup = dir.filePath(QStringLiteral("seq.BAK"));
        if (path != backup)
            writeFile(backup, "older");
        writeFile(path, records(5, "1111111111\r\n"));

        SaveFailure failure;
        {
            // The limit lies between the two contents: the former 60 bytes fit and the 12288 new
            // ones do not. A copy of the former content could thus still be written, and the
            // failure expected is Write, not Backup.
            FileSizeLimit limit(1000);
            if (!limit.active())
                QSKIP("the file size limit cannot be set here");
            failure = SequenceFile::save(path, records(1024));
        }
        QCOMPARE(failure, SaveFailure::Write);
        QCOMPARE(readAll(path), records(5, "1111111111\r\n"));
        if (path != backup)
            QCOMPARE(readAll(backup), QByteArray("older"));
        // In the second row both names are seq.BAK, and removing the duplicate leaves the one file
        // expected. The listing also shows that no half-written file stays behind.
        QStringList files{name, QStringLiteral("seq.BAK")};
        files.removeDuplicates();
        files.sort();
        QCOMPARE(entries(dir.path()), files);
    }
};

// No application object is made: these tests work on files and bytes and need no event loop.
QTEST_APPLESS_MAIN(TestSequenceFile)
#include "tst_sequencefile.moc"
