// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-cli as a script runs it: the built program against the virtual board, from its command
// line to the frames at the board, its exit code and what it says.
#include "StepsOfValues.h"
#include "TestFiles.h"
#include "VcdReaders.h"
#include "VirtualBoard.h"
#include "core/ChannelStates.h"
#include "core/Version.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <tuple>

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

const QList<int> ThreeSteps = {0x001, 0x002, 0x200};

QList<int> longSequence() {
    QList<int> values;
    for (int i = 1; i <= 40; ++i)
        values << (i * 0x155) % 0x3FF + 1; // never 000, the usual --final
    return values;
}

// Whether bytes are a whole picture of the lanes.
bool isWholeSvg(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    int lanes = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"path")
            ++lanes;
    return !xml.hasError() && lanes == 10;
}

// Whether bytes are a whole timeline of the ten wires, its closing time included.
bool isWholeVcd(const QByteArray& bytes) {
    static const QRegularExpression closingTime(QStringLiteral("\\n#[0-9]+\\n$"));
    return bytes.startsWith("$date ") && bytes.count("$var wire 1 ") == 10 &&
           bytes.contains("$enddefinitions $end\n#0\n$dumpvars\n") &&
           closingTime.match(QString::fromLatin1(bytes)).hasMatch();
}

// The picture or the timeline, by the option that writes it.
bool isWholeOutput(const QString& option, const QByteArray& bytes) {
    return option == u"--svg" ? isWholeSvg(bytes) : isWholeVcd(bytes);
}

// All a FIFO gives until the program writing it has ended (at most 30 s): a program that put
// a file in its place leaves it without a writer, and the reader is not held for good.
QByteArray readFifo(const QString& path, QProcess& writer) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QByteArray bytes;
    char buffer[4096];
    for (int wait = 0; fd >= 0 && wait < 3000; ++wait) {
        const bool ended = writer.state() == QProcess::NotRunning || writer.waitForFinished(10);
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, count);
        if (ended)
            break;
    }
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

mode_t typeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// Files under names that are bytes, not UTF-8: QFile would encode the name itself.
void writeAt(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

QByteArray readAt(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QByteArray bytes;
    char buffer[4096];
    ssize_t count = 0;
    while (fd >= 0 && (count = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, count);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0 ? bytes : QByteArray("<missing>");
}

// A folder's names as bytes: QDir leaves out those it cannot decode.
QList<QByteArray> namesIn(const QByteArray& folder) {
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << entry->d_name;
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QStringList hexOf(const QList<int>& values) {
    QStringList texts;
    for (int value : values)
        texts << outputValueText(OutputValue(value));
    return texts;
}

} // namespace

class CliRunTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void framesAndExitCodes_data();
    void framesAndExitCodes();
    void playDryRun_data();
    void playDryRun();
    void boardStoppedDuringPlay();
    void interruptedPlayEndsWithFinal_data();
    void interruptedPlayEndsWithFinal();
    void answerHeldWhileTheProgramSlept();
    void stepWrittenLateByTheProgram();
    void signalWhileAnAnswerIsAwaited_data();
    void signalWhileAnAnswerIsAwaited();
    void portLostDuringALongStep();
    void oneLockForADeviceAndItsLink();
    void standardOutputThatCannotBeWritten_data();
    void standardOutputThatCannotBeWritten();
    void sequenceFromStandardInput();
    void progressLineEndsWithTheTotals();
    void progressLineMovesWithinALongStep();
    void portNotOpenedForLackOfRights();
    void checkFiles_data();
    void checkFiles();
    void checkWithProfile_data();
    void checkWithProfile();
    void showAsSvgReadBack();
    void showAsVcdReadBack();
    void showOnAPipe();
    void recordedRunAsTheBoardSawIt();
    void recordOfARunCutShort_data();
    void recordOfARunCutShort();
    void recordSaysALateStep();
    void recordTargets_data();
    void recordTargets();
    void showOutputTargets_data();
    void showOutputTargets();
    void showSvgUnderADiskFault_data();
    void showSvgUnderADiskFault();
    void fileNamesThatAreNotUtf8();
    void portsListsNoPseudoTerminal();
    void helpAndVersion_data();
    void helpAndVersion();
    void sessionThroughPipes_data();
    void sessionThroughPipes();
    void sessionEnds_data();
    void sessionEnds();
    void rulesOfTheProfile_data();
    void rulesOfTheProfile();
    void deadTimeInTheFiguresAndTheRecord();
    void verboseSaysTheWire();
    void switchWithoutARuntimeFolder();
    void safeValueOnEachEnd_data();
    void safeValueOnEachEnd();
    void sessionInputClosedMidCommand_data();
    void sessionInputClosedMidCommand();
    void deadTimeHeldAtTheBoard_data();
    void deadTimeHeldAtTheBoard();
    void pulseCutShortBySignal();

private:
    // A profile of the test's own, with the user's settings and runtime folders in the test's
    // folder, so that neither the user's profile nor a value kept by another test counts.
    void useProfile(const QByteArray& profile);
    QStringList expanded(QStringList arguments) const;
    // With `inputFile`, standard input reads that regular file rather than a pipe.
    QProcess* start(const QStringList& arguments, const QString& environmentPort = {},
                    const QString& inputFile = {});
    Finished finish(QProcess* process, int timeoutMs = 30000);
    Finished run(const QStringList& arguments, const QString& environmentPort = {});
    // Its exit code, standard output and standard error as bytes.
    std::tuple<int, QByteArray, QByteArray> runWithBytes(const QList<QByteArray>& arguments);
    QStringList framesAtBoard() const;
    // Stops the program for `ms`, as a busy machine may leave it without the processor.
    static void stopFor(QProcess* process, int ms);

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    QProcessEnvironment extraEnvironment_; // for the next programs started
};

void CliRunTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    dir_ = std::make_unique<QTemporaryDir>();
    extraEnvironment_.clear();
    writeFile(dir_->filePath("three.txt"), sequenceFileOf(ThreeSteps));
    writeFile(dir_->filePath("long.txt"), sequenceFileOf(longSequence()));
    writeFile(dir_->filePath("bad.txt"), "0000000000\r\n0000020000\r\n");
}

void CliRunTest::cleanup() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished();
    }
    process_.reset();
    board_.reset();
    dir_.reset();
}

QStringList CliRunTest::expanded(QStringList arguments) const {
    for (QString& argument : arguments) {
        argument.replace("%PORT%", board_->portPath());
        argument.replace("%DIR%", dir_->path());
    }
    return arguments;
}

QProcess* CliRunTest::start(const QStringList& arguments, const QString& environmentPort,
                            const QString& inputFile) {
    process_ = std::make_unique<QProcess>();
    if (!inputFile.isEmpty())
        process_->setStandardInputFile(inputFile);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("ONDAVEL_PORT");
    if (!environmentPort.isEmpty())
        environment.insert("ONDAVEL_PORT", environmentPort);
    environment.insert(extraEnvironment_);
    process_->setProcessEnvironment(environment);
    process_->start(ONDAVEL_CLI, expanded(arguments));
    if (!process_->waitForStarted())
        qWarning("ondavel-cli did not start");
    return process_.get();
}

Finished CliRunTest::finish(QProcess* process, int timeoutMs) {
    Finished finished;
    // A process may have been waited for already (reading a FIFO it writes, for one).
    if ((process->state() != QProcess::NotRunning && !process->waitForFinished(timeoutMs)) ||
        process->exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process->exitCode();
    finished.out = QString::fromUtf8(process->readAllStandardOutput());
    finished.err = QString::fromUtf8(process->readAllStandardError());
    return finished;
}

Finished CliRunTest::run(const QStringList& arguments, const QString& environmentPort) {
    return finish(start(arguments, environmentPort));
}

// QProcess encodes each argument from a QString, which cannot carry a name that is not UTF-8;
// so a shell's printf makes each argument from its bytes, as a user's shell passes them.
std::tuple<int, QByteArray, QByteArray>
CliRunTest::runWithBytes(const QList<QByteArray>& arguments) {
    QByteArray script = "exec \"$0\"";
    for (const QByteArray& argument : arguments) {
        script += " \"$(printf '";
        for (char byte : argument)
            script += '\\' + QByteArray::number(uchar(byte), 8).rightJustified(3, '0');
        script += "')\"";
    }
    process_ = std::make_unique<QProcess>();
    process_->start("/bin/sh", {"-c", QString::fromLatin1(script), ONDAVEL_CLI});
    if (!process_->waitForFinished(30000) || process_->exitStatus() != QProcess::NormalExit)
        return {-1, {}, {}};
    return {process_->exitCode(), process_->readAllStandardOutput(),
            process_->readAllStandardError()};
}

void CliRunTest::stopFor(QProcess* process, int ms) {
    ::kill(pid_t(process->processId()), SIGSTOP);
    QTest::qWait(ms);
    ::kill(pid_t(process->processId()), SIGCONT);
}

QStringList CliRunTest::framesAtBoard() const {
    QStringList values;
    for (const QByteArray& frame : board_->frames())
        values << outputValueText(OutputValue((uchar(frame[0]) << 8) | uchar(frame[1])));
    return values;
}

void CliRunTest::framesAndExitCodes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("portFromEnvironment");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("words"); // in the message on standard error

    const QByteArray ack = "U";
    QTest::newRow("send, each form of value")
        << QStringList{"send", "-p", "%PORT%", "3FF", "0x2a", "1000000001"} << false << ack << 0
        << QStringList{"3FF", "02A", "201"} << 0 << QStringList{};
    QTest::newRow("send with --hold")
        << QStringList{"send", "-p", "%PORT%", "--hold", "30", "1", "2"} << false << ack << 0
        << QStringList{"001", "002"} << 0 << QStringList{};
    QTest::newRow("port from ONDAVEL_PORT") << QStringList{"send", "155"} << true << ack << 0
                                            << QStringList{"155"} << 0 << QStringList{};
    // The time waited: the answer's 100 ms and the watch for a late answer after it.
    QTest::newRow("silent board: the first frame ends it")
        << QStringList{"send", "-p", "%PORT%", "1", "2", "3"} << false << QByteArray() << 0
        << QStringList{"001"} << 5 << QStringList{"n'a pas répondu", "001", "600 ms"};
    QTest::newRow("wrong byte") << QStringList{"send", "-p", "%PORT%", "1", "2"} << false
                                << QByteArray("x") << 0 << QStringList{"001"} << 6
                                << QStringList{"0x78", "au lieu de « U »"};
    QTest::newRow("a three-step file twice: six frames in order")
        << QStringList{"play", "-p", "%PORT%", "--step", "150", "--repeat", "2", "%DIR%/three.txt"}
        << false << ack << 0 << hexOf(ThreeSteps + ThreeSteps) << 0 << QStringList{};
    QTest::newRow("a range, then the final value")
        << QStringList{"play", "-p",   "%PORT%", "--step",  "150",   "--from",
                       "2",    "--to", "3",      "--final", "0x000", "%DIR%/three.txt"}
        << false << ack << 0 << QStringList{"002", "200", "000"} << 0 << QStringList{};
    // The board may still be there: the outputs are left as --final asks.
    QTest::newRow("play to a silent board")
        << QStringList{"play", "-p", "%PORT%", "--step", "20", "--final", "000", "%DIR%/three.txt"}
        << false << QByteArray() << 0 << QStringList{"001", "000"} << 5
        << QStringList{"n'a pas répondu", "pas 1, passage 1", "valeur finale 000"};
    QTest::newRow("play to a board that answers wrong, then the final value")
        << QStringList{"play", "-p", "%PORT%", "--step", "150", "--final", "000", "%DIR%/three.txt"}
        << false << QByteArray("x") << 0 << QStringList{"001", "000"} << 6
        << QStringList{"0x78", "valeur finale 000"};
    QTest::newRow("play to a board that answers wrong")
        << QStringList{"play", "-p", "%PORT%", "--step", "150", "%DIR%/three.txt"} << false
        << QByteArray("x") << 0 << QStringList{"001"} << 6 << QStringList{"0x78"};
    // Said as late, not as a board that may be off.
    QTest::newRow("an answer later than the next step ends the play")
        << QStringList{"play", "-p", "%PORT%", "--step", "20", "%DIR%/three.txt"} << false << ack
        << 40 << QStringList{"001"} << 5
        << QStringList{"a répondu trop tard à la trame du pas 1, passage 1 (valeur 001) : "
                       "réponse reçue ",
                       " ms après la trame, au-delà de l'attente de "};
    QTest::newRow("the last frame's answer has the whole time-out")
        << QStringList{"play", "-p",     "%PORT%", "--step",         "20", "--answer-timeout",
                       "1000", "--from", "3",      "%DIR%/three.txt"}
        << false << ack << 40 << QStringList{"200"} << 0 << QStringList{};
    QTest::newRow("no port") << QStringList{"send", "1"} << false << ack << 0 << QStringList{} << 2
                             << QStringList{"ONDAVEL_PORT", "ondavel-cli ports"};
    QTest::newRow("bad value: nothing sent")
        << QStringList{"send", "-p", "%PORT%", "1", "400"} << false << ack << 0 << QStringList{}
        << 2 << QStringList{"« 400 »"};
    QTest::newRow("step shorter than the line allows")
        << QStringList{"play", "-p", "%PORT%", "--step", "3", "%DIR%/three.txt"} << false << ack
        << 0 << QStringList{} << 2 << QStringList{"3,125 ms", "au moins 4 ms"};
    QTest::newRow("--to past the file's end")
        << QStringList{"play", "-p", "%PORT%", "--to", "4", "%DIR%/three.txt"} << false << ack << 0
        << QStringList{} << 2 << QStringList{"--to 4", "n'a que 3 pas"};
    QTest::newRow("refused file: nothing sent")
        << QStringList{"play", "-p", "%PORT%", "%DIR%/bad.txt"} << false << ack << 0
        << QStringList{} << 3 << QStringList{"bad.txt", "ligne 2, colonne 6", "Erreur 28"};
    QTest::newRow("missing port") << QStringList{"send", "-p", "/dev/ondavel-no-such-port", "1"}
                                  << false << ack << 0 << QStringList{} << 4
                                  << QStringList{"/dev/ondavel-no-such-port", "n'existe pas"};
    QTest::newRow("settings the line cannot do")
        << QStringList{"send", "-p", "%PORT%", "--stop-bits", "1.5", "1"} << false << ack << 0
        << QStringList{} << 2 << QStringList{"--data-bits 5"};
}

void CliRunTest::framesAndExitCodes() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, portFromEnvironment);
    QFETCH(QByteArray, answer);
    QFETCH(int, answerDelayMs);
    QFETCH(QStringList, frames);
    QFETCH(int, exitCode);
    QFETCH(QStringList, words);
    board_->setAnswer(answer);
    board_->setAnswerDelay(std::chrono::milliseconds(answerDelayMs));

    const Finished finished = run(arguments, portFromEnvironment ? board_->portPath() : QString());
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(framesAtBoard(), frames);
    QCOMPARE(finished.out, QString());
    if (exitCode == 0) {
        QCOMPARE(finished.err, QString());
        return;
    }
    // A line per failure (the final value's own), the program's name first.
    for (const QString& line : finished.err.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith("ondavel-cli : "), qPrintable(finished.err));
    QVERIFY2(finished.err.count(u'\n') == (words.contains("valeur finale 000") ? 2 : 1),
             qPrintable(finished.err));
    for (const QString& word : words)
        QVERIFY2(finished.err.contains(word), qPrintable(word + " not in: " + finished.err));
}

void CliRunTest::playDryRun_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");

    QTest::newRow("two passes, then the final value at the end of the last step")
        << QStringList{"play",    "--dry-run", "--step",         "250", "--repeat", "2",
                       "--final", "000",       "%DIR%/three.txt"}
        << 0
        << QStringLiteral("0\t1\t1\t001\n250\t2\t1\t002\n500\t3\t1\t200\n"
                          "750\t1\t2\t001\n1000\t2\t2\t002\n1250\t3\t2\t200\n"
                          "1500\t-\t-\t000\n");
    QTest::newRow("a range keeps the file's step numbers; the port named is not opened")
        << QStringList{"play", "-p", "%PORT%", "--dry-run", "--from", "2", "%DIR%/three.txt"} << 0
        << QStringLiteral("0\t2\t1\t002\n1000\t3\t1\t200\n");
    QTest::newRow("an endless loop cannot be written out")
        << QStringList{"play", "--dry-run", "--loop", "%DIR%/three.txt"} << 2 << QString();
    QTest::newRow("a step the line cannot keep is refused as in a real play")
        << QStringList{"play", "--dry-run", "--step", "3", "%DIR%/three.txt"} << 2 << QString();
}

void CliRunTest::playDryRun() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);

    const Finished finished = run(arguments);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(finished.out, out);
    QCOMPARE(finished.err.isEmpty(), exitCode == 0);
    QCOMPARE(framesAtBoard(), QStringList());
}

void CliRunTest::boardStoppedDuringPlay() {
    QProcess* process =
        start({"play", "-p", "%PORT%", "--step", "150", "--final", "000", "%DIR%/long.txt"});
    QVERIFY(board_->waitForFrames(3, 5000));
    board_->unplug();
    const Finished finished = finish(process);
    QCOMPARE(finished.exitCode, 7);
    QVERIFY2(finished.err.startsWith("ondavel-cli : le port ") &&
                 finished.err.contains("a été perdu") && finished.err.count(u'\n') == 1,
             qPrintable(finished.err));
}

void CliRunTest::interruptedPlayEndsWithFinal_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QStringList>("playOptions");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("SIGINT") << int(SIGINT) << QStringList{} << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringList{} << 143;
    QTest::newRow("SIGINT during --loop") << int(SIGINT) << QStringList{"--loop"} << 130;
    QTest::newRow("SIGHUP: the terminal or the SSH session gone")
        << int(SIGHUP) << QStringList{} << 129;
}

void CliRunTest::interruptedPlayEndsWithFinal() {
    QFETCH(int, signalNumber);
    QFETCH(QStringList, playOptions);
    QFETCH(int, exitCode);
    QProcess* process = start(QStringList{"play", "-p", "%PORT%", "--step", "150",
                                          "--answer-timeout", "2000", "--final", "000"} +
                              playOptions + QStringList{"%DIR%/long.txt"});
    QVERIFY(board_->waitForFrames(3, 5000));
    ::kill(pid_t(process->processId()), signalNumber);
    const Finished finished = finish(process);
    QCOMPARE(finished.exitCode, exitCode);

    // The steps played so far, each whole, then the final value, and nothing after it. The
    // program may end before the board's reader has taken its last frame from the line.
    QTRY_VERIFY_WITH_TIMEOUT(framesAtBoard().contains(QStringLiteral("000")), 2000);
    QStringList frames = framesAtBoard();
    QVERIFY2(frames.size() >= 4 && frames.size() < 40, qPrintable(frames.join(u' ')));
    QCOMPARE(frames.takeLast(), QStringLiteral("000"));
    QCOMPARE(frames, hexOf(longSequence().first(frames.size())));
    QVERIFY2(finished.err.contains("interrompu par SIG") &&
                 finished.err.contains("sorties mises à 000"),
             qPrintable(finished.err));
}

void CliRunTest::answerHeldWhileTheProgramSlept() {
    // The program is stopped while the board answers, well before the deadline, and runs again
    // well after it, as a busy machine may leave it: the answer waits in the system's buffer.
    board_->setAnswerDelay(std::chrono::milliseconds(20));
    QProcess* process = start({"send", "-p", "%PORT%", "--answer-timeout", "200", "155"});
    QVERIFY(board_->waitForFrames(1, 5000));
    stopFor(process, 500);
    const Finished finished = finish(process);
    QCOMPARE(finished.err, QString());
    QCOMPARE(finished.exitCode, 0);
}

void CliRunTest::stepWrittenLateByTheProgram() {
    // Stopped between two steps past the time of the one after, the program writes its frame
    // late: the board still has a step's time to answer it.
    board_->setAnswerDelay(std::chrono::milliseconds(20));
    QProcess* process = start({"play", "-p", "%PORT%", "--step", "100", "%DIR%/three.txt"});
    QVERIFY(board_->waitForFrames(1, 5000));
    stopFor(process, 400);
    const Finished finished = finish(process);
    QCOMPARE(finished.err, QString());
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(framesAtBoard(), hexOf(ThreeSteps));
}

void CliRunTest::signalWhileAnAnswerIsAwaited_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("SIGINT") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
}

void CliRunTest::signalWhileAnAnswerIsAwaited() {
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    board_->setAnswer({});
    QProcess* process = start(
        {"play", "-p", "%PORT%", "--answer-timeout", "20000", "--final", "000", "%DIR%/three.txt"});
    QVERIFY(board_->waitForFrames(1, 5000));
    ::kill(pid_t(process->processId()), signalNumber);
    // Far less than the answer's time-out.
    const Finished finished = finish(process, 10000);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(framesAtBoard(), (QStringList{"001", "000"}));
    // The figures are the run's own: the final value's brief wait, and the frame that went out.
    const QString signal = signalNumber == SIGINT    ? "SIGINT"
                           : signalNumber == SIGTERM ? "SIGTERM"
                                                     : "SIGHUP";
    QCOMPARE(finished.err,
             "ondavel-cli : la carte n'a pas répondu à la valeur finale 000 en 100 ms (attente "
             "écourtée par " +
                 signal + ") : vérifiez qu'elle est sous tension et reliée à " +
                 board_->portPath() +
                 ", et qu'elle parle à 9600 bauds 8N1\n"
                 "ondavel-cli : interrompu par " +
                 signal + " après 1 trame\n");
}

void CliRunTest::portLostDuringALongStep() {
    QProcess* process = start({"play", "-p", "%PORT%", "--step", "20000", "%DIR%/three.txt"});
    QVERIFY(board_->waitForFrames(1, 5000));
    board_->unplug();
    // Said long before the next step is due.
    const Finished finished = finish(process, 10000);
    QCOMPARE(finished.exitCode, 7);
    // During the step, or while its answer was still on its way.
    QVERIFY2(finished.err.contains("a été perdu") && finished.err.contains("pas 1, passage 1"),
             qPrintable(finished.err));
}

void CliRunTest::oneLockForADeviceAndItsLink() {
    const QString link = dir_->filePath("board-link");
    QVERIFY(QFile::link(board_->portPath(), link));
    QProcess* playing = start({"play", "-p", link, "--step", "1000", "%DIR%/long.txt"});
    QVERIFY(board_->waitForFrames(1, 5000));
    QProcess second;
    second.start(ONDAVEL_CLI, {"send", "-p", board_->portPath(), "3FF"});
    QVERIFY(second.waitForFinished(10000));
    const QString err = QString::fromUtf8(second.readAllStandardError());
    QCOMPARE(second.exitCode(), 4);
    const QRegularExpression lock("supprimez le verrou (\\S+) si");
    const auto match = lock.match(err);
    QVERIFY2(match.hasMatch() && QFileInfo::exists(match.captured(1)), qPrintable(err));
    QVERIFY(!framesAtBoard().contains("3FF"));
    ::kill(pid_t(playing->processId()), SIGTERM);
    QCOMPARE(finish(playing).exitCode, 143);
}

void CliRunTest::standardOutputThatCannotBeWritten_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // a file, or "pipe" for a pipe nobody reads
    QTest::addColumn<QString>("cause");

    QTest::newRow("check into a full disk")
        << QStringList{"check", "%DIR%/three.txt"} << "/dev/full"
        << "plus de place sur le disque";
    QTest::newRow("show into a closed pipe") << QStringList{"show", "%DIR%/long.txt"} << "pipe"
                                             << "le programme qui lisait la sortie s'est arrêté";
    QTest::newRow("help into a closed pipe") << QStringList{"--help"} << "pipe"
                                             << "le programme qui lisait la sortie s'est arrêté";
}

void CliRunTest::standardOutputThatCannotBeWritten() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, cause);
    int pipeEnds[2] = {-1, -1};
    if (output == "pipe") {
        QCOMPARE(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);
    }
    process_ = std::make_unique<QProcess>();
    if (output == "pipe") {
        const int writeEnd = pipeEnds[1];
        process_->setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    } else {
        process_->setStandardOutputFile(output);
    }
    process_->start(ONDAVEL_CLI, expanded(arguments));
    const Finished finished = finish(process_.get());
    if (pipeEnds[1] != -1)
        ::close(pipeEnds[1]);
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.err,
             "ondavel-cli : écriture impossible sur la sortie standard : " + cause + "\n");
}

void CliRunTest::sequenceFromStandardInput() {
    process_ = std::make_unique<QProcess>();
    process_->setStandardInputFile(dir_->filePath("three.txt"));
    process_->start(ONDAVEL_CLI, expanded({"play", "-p", "%PORT%", "--step", "20", "-"}));
    QCOMPARE(finish(process_.get()).exitCode, 0);
    QCOMPARE(framesAtBoard(), hexOf(ThreeSteps));

    process_ = std::make_unique<QProcess>();
    process_->start(ONDAVEL_CLI, {"check", "-"});
    process_->write("0000000001\n");
    process_->closeWriteChannel();
    const Finished refused = finish(process_.get());
    QCOMPARE(refused.exitCode, 3);
    QCOMPARE(refused.err, QStringLiteral("ondavel-cli : entrée standard : les lignes finissent "
                                         "par LF sans CR (Erreur 27)\n"));
}

namespace {

// What ondavel-cli wrote on its standard error, a terminal of the test's own.
QString errorOnTerminal(QProcess& process, const QStringList& arguments, int& exitCode) {
    exitCode = -1;
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
        return {};
    const auto closeTerminal = qScopeGuard([terminal] { ::close(terminal); });
    const QByteArray side = ::ptsname(terminal);
    process.setChildProcessModifier([side] {
        const int fd = ::open(side.constData(), O_RDWR | O_NOCTTY);
        ::dup2(fd, STDERR_FILENO);
    });
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    QByteArray shown;
    char buffer[4096];
    const auto drain = [&] {
        for (ssize_t got = 0; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
    };
    process.start(ONDAVEL_CLI, arguments);
    // Read as it comes: a terminal's buffer holds only so much.
    while (!process.waitForFinished(100))
        drain();
    drain();
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(shown);
}

} // namespace

// On a terminal the progress line is rewritten in place; at a normal end its last state is the
// totals of the run, not a time left of a second.
void CliRunTest::progressLineEndsWithTheTotals() {
    process_ = std::make_unique<QProcess>();
    int exitCode = -1;
    const QString text =
        errorOnTerminal(*process_,
                        expanded({"play", "-p", "%PORT%", "--step", "50", "--repeat", "2",
                                  "--no-realtime", "%DIR%/three.txt"}),
                        exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(text.contains(u"pas 3/3, passage 2/2"), qPrintable(text));
    // What stays on the screen: the last rewrite of the line.
    QString last = text.section(u'\r', -2, -2, QString::SectionSkipEmpty);
    last.remove(QStringLiteral("\x1b[K"));
    QVERIFY2(QRegularExpression(QStringLiteral("^terminé en 0,\\d+ s, 6 trames, 2 passages\\n?$"))
                 .match(last)
                 .hasMatch(),
             qPrintable(last));
}

// Within a long step the line moves on its own, twice a second, its elapsed time with it.
void CliRunTest::progressLineMovesWithinALongStep() {
    process_ = std::make_unique<QProcess>();
    int exitCode = -1;
    const QString text = errorOnTerminal(*process_,
                                         expanded({"play", "-p", "%PORT%", "--step", "4000", "--to",
                                                   "1", "--no-realtime", "%DIR%/three.txt"}),
                                         exitCode);
    QCOMPARE(exitCode, 0);
    QStringList during;
    for (const QString& line : text.split(u'\r', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"pas 1/"))
            during << line;
    }
    // About eight in 4 s; fewer only on a machine far too busy to tell.
    QVERIFY2(during.size() >= 5, qPrintable(text));
    QVERIFY2(QSet<QString>(during.begin(), during.end()).size() >= 3, qPrintable(text));
}

void CliRunTest::portNotOpenedForLackOfRights() {
    // The board's end is this account's: taken away from everybody, it refuses this account
    // too, unless it is root, which is then run as nobody.
    QStringList command{ONDAVEL_CLI, "send", "-p", board_->portPath(), "1"};
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is needed to run as another account");
        QFileInfo program(ONDAVEL_CLI);
        for (QString dir = program.absolutePath(); dir != "/"; dir = QFileInfo(dir).path()) {
            if (!(QFileInfo(dir).permissions() & QFileDevice::ExeOther))
                QSKIP("the build folder is closed to other accounts");
        }
        command =
            QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"} + command;
    }
    QCOMPARE(::chmod(board_->portPath().toLocal8Bit().constData(), 0), 0);
    process_ = std::make_unique<QProcess>();
    process_->start(command.takeFirst(), command);
    const Finished finished = finish(process_.get());
    QCOMPARE(finished.exitCode, 4);
    QVERIFY2(finished.err.contains("accès refusé") && finished.err.contains("dialout"),
             qPrintable(finished.err));
    QCOMPARE(board_->frameCount(), 0);
}

void CliRunTest::checkFiles_data() {
    QTest::addColumn<QList<QByteArray>>("files"); // written as f0.txt, f1.txt ...
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err"); // after "ondavel-cli : <path> : "

    const QByteArray good = sequenceFileOf(ThreeSteps);
    QTest::newRow("valid") << QList<QByteArray>{good} << QStringList{} << 0
                           << QStringList{"f0.txt : 3 pas, 3 s à 1000 ms le pas"} << QStringList{};
    QTest::newRow("valid, at a given step")
        << QList<QByteArray>{good} << QStringList{"--step", "250"} << 0
        << QStringList{"f0.txt : 3 pas, 0,75 s à 250 ms le pas"} << QStringList{};
    QTest::newRow("empty: Erreur 27")
        << QList<QByteArray>{""} << QStringList{} << 3 << QStringList{}
        << QStringList{"f0.txt : fichier vide (Erreur 27)"};
    QTest::newRow("a byte too many: Erreur 27")
        << QList<QByteArray>{good + "\n"} << QStringList{} << 3 << QStringList{}
        << QStringList{"f0.txt : 37 octets, pas un multiple de 12 (une ligne de dix chiffres, "
                       "retour chariot et saut de ligne par pas) (Erreur 27)"};
    QTest::newRow("a 2 in line 3: Erreur 28")
        << QList<QByteArray>{good.first(24) + "0000200000\r\n"} << QStringList{} << 3
        << QStringList{}
        << QStringList{"f0.txt : ligne 3, colonne 5 : « 2 » n'est ni 0 ni 1 "
                       "(Erreur 28)"};
    QTest::newRow("line feeds only: Erreur 29")
        << QList<QByteArray>{"0000000000\n\n"} << QStringList{} << 3 << QStringList{}
        << QStringList{"f0.txt : les lignes finissent par LF sans CR (Erreur 29)"};
    QTest::newRow("no line feed: Erreur 30")
        << QList<QByteArray>{"0000000000\r\r"} << QStringList{} << 3 << QStringList{}
        << QStringList{"f0.txt : ligne 1, colonne 12 : l'octet 0x0D au lieu du saut de ligne "
                       "(Erreur 30)"};
    QTest::newRow("one good, one bad, one good")
        << QList<QByteArray>{good, "x", good.first(12)} << QStringList{} << 3
        << QStringList{"f0.txt : 3 pas, 3 s à 1000 ms le pas",
                       "f2.txt : 1 pas, 1 s à 1000 ms le pas"}
        << QStringList{"f1.txt : 1 octets, pas un multiple de 12 (une ligne de dix chiffres, "
                       "retour chariot et saut de ligne par pas) (Erreur 27)"};
    QTest::newRow("missing") << QList<QByteArray>{} << QStringList{"no-such.txt"} << 3
                             << QStringList{}
                             << QStringList{"no-such.txt : fichier introuvable (Erreur 27)"};
    QTest::newRow("a folder") << QList<QByteArray>{} << QStringList{"."} << 3 << QStringList{}
                              << QStringList{". : illisible : c'est un dossier (Erreur 27)"};
    // No end, no size: read to one byte past the limit, and said without a figure it cannot
    // know.
    QTest::newRow("an endless device")
        << QList<QByteArray>{} << QStringList{"/dev/zero"} << 3 << QStringList{}
        << QStringList{"/dev/zero : plus de 12288 octets (1024 pas) (Erreur 27)"};
    QTest::newRow("lines that mix CRLF and LF: Erreur 27, with the hint")
        << QList<QByteArray>{good.first(12) + "0000000001\n" + good.first(12)} << QStringList{} << 3
        << QStringList{}
        << QStringList{"f0.txt : 35 octets, pas un multiple de 12 (une ligne de dix chiffres, "
                       "retour chariot et saut de ligne par pas) ; la ligne 2 finit par LF sans "
                       "CR (Erreur 27)"};
    // The system gives its size as 0; its content is read all the same.
    QTest::newRow("a file of /proc")
        << QList<QByteArray>{} << QStringList{"/proc/self/comm"} << 3 << QStringList{}
        << QStringList{"/proc/self/comm : ligne 1, colonne 1 : « o » n'est ni 0 ni 1 (Erreur 28)"};
}

void CliRunTest::checkFiles() {
    QFETCH(QList<QByteArray>, files);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    QStringList arguments = QStringList{"check"} + options;
    for (qsizetype i = 0; i < files.size(); ++i) {
        writeFile(dir_->filePath(QStringLiteral("f%1.txt").arg(i)), files[i]);
        arguments << QStringLiteral("f%1.txt").arg(i);
    }
    process_ = std::make_unique<QProcess>();
    process_->setWorkingDirectory(dir_->path());
    process_->start(ONDAVEL_CLI, arguments);
    const Finished finished = finish(process_.get());
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(finished.out, out.isEmpty() ? QString() : out.join(u'\n') + u'\n');
    for (QString& line : err)
        line.prepend("ondavel-cli : ");
    QCOMPARE(finished.err, err.isEmpty() ? QString() : err.join(u'\n') + u'\n');
}

void CliRunTest::checkWithProfile_data() {
    QTest::addColumn<QByteArray>("profile");    // written as %DIR%/p.ini unless null
    QTest::addColumn<QByteArray>("ownProfile"); // the user's own, unless null
    QTest::addColumn<QList<int>>("steps");      // written as %DIR%/s.txt
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QByteArray motor = "[groupes]\nmoteur=1,2\n[securite]\nduree_max_3=2000\n";
    const QStringList withProfile = {"--profile", "%DIR%/p.ini"};
    QTest::newRow("no profile anywhere")
        << QByteArray() << QByteArray() << QList<int>{3, 3, 4} << QStringList() << 0
        << "%DIR%/s.txt : 3 pas, 3 s à 1000 ms le pas\n"
        << "";
    QTest::newRow("each fault with its step")
        << motor << QByteArray() << QList<int>{1, 3, 4, 4, 4} << withProfile << 3 << ""
        << "ondavel-cli : %DIR%/s.txt : Pas 2 : Voie 1 et Voie 2 sont du même groupe\n"
           "ondavel-cli : %DIR%/s.txt : Pas 3 : Voie 3 reste allumée 3000 ms, plus que sa "
           "durée maximale de 2000 ms\n";
    QTest::newRow("the maximum at a shorter step")
        << motor << QByteArray() << QList<int>{4, 4, 4}
        << (withProfile + QStringList{"--step", "500"}) << 0
        << "%DIR%/s.txt : 3 pas, 1,5 s à 500 ms le pas\n"
        << "";
    QTest::newRow("the dead time longer than the step")
        << motor << QByteArray() << QList<int>{1, 2} << (withProfile + QStringList{"--step", "50"})
        << 3 << ""
        << "ondavel-cli : %DIR%/s.txt : Pas 2 : Voie 1 s'éteint et Voie 2 s'allume : le temps "
           "mort de 50 ms ne tient pas dans un pas de 50 ms\n";
    QTest::newRow("the user's own profile")
        << QByteArray() << motor << QList<int>{3} << QStringList() << 3 << ""
        << "ondavel-cli : %DIR%/s.txt : Pas 1 : Voie 1 et "
           "Voie 2 sont du même groupe\n";
    QTest::newRow("--profile before the user's own")
        << QByteArray("[voies]\n1=Lampe\n") << motor << QList<int>{3} << withProfile << 0
        << "%DIR%/s.txt : 1 pas, 1 s à 1000 ms le pas\n"
        << "";
    // Nothing is checked against a profile that does not read.
    QTest::newRow("--profile with a bad line")
        << QByteArray("[voies]\n11=Lampe\n") << QByteArray() << QList<int>{3} << withProfile << 2
        << ""
        << "ondavel-cli : profil %DIR%/p.ini : ligne 2 : la voie 11 n'existe pas (1 à 10)\n";
    QTest::newRow("the user's own with a bad line")
        << QByteArray() << QByteArray("[groupes]\nmoteur=1\n") << QList<int>{3} << QStringList()
        << 2 << ""
        << "ondavel-cli : profil %DIR%/config/ondavel/profil.ini : ligne 2 : le groupe « moteur "
           "» doit compter au moins deux voies\n";
    QTest::newRow("--profile missing")
        << QByteArray() << QByteArray() << QList<int>{3} << withProfile << 2 << ""
        << "ondavel-cli : profil %DIR%/p.ini : fichier introuvable\n";
}

void CliRunTest::checkWithProfile() {
    QFETCH(QByteArray, profile);
    QFETCH(QByteArray, ownProfile);
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    if (!profile.isNull())
        writeFile(dir_->filePath("p.ini"), profile);
    const QString config = dir_->filePath("config");
    if (!ownProfile.isNull()) {
        QVERIFY(QDir().mkpath(config + "/ondavel"));
        writeFile(config + "/ondavel/profil.ini", ownProfile);
    }
    extraEnvironment_.insert("XDG_CONFIG_HOME", config);
    writeFile(dir_->filePath("s.txt"), sequenceFileOf(steps));
    const Finished finished = run(QStringList{"check"} + options + QStringList{"%DIR%/s.txt"});
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(finished.out, out.replace("%DIR%", dir_->path()));
    QCOMPARE(finished.err, err.replace("%DIR%", dir_->path()));
}

void CliRunTest::showAsSvgReadBack() {
    const QList<int> values = {0x3FF, 0x000, 0x001, 0x001, 0x200, 0x201};
    writeFile(dir_->filePath("six.txt"), sequenceFileOf(values));
    const Finished finished =
        run({"show", "--step", "250", "--svg", "%DIR%/six.svg", "%DIR%/six.txt"});
    QCOMPARE(finished.exitCode, 0);

    QXmlStreamReader xml(readAll(dir_->filePath("six.svg")));
    QStringList lanes;
    QList<int> edges;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"path" &&
            xml.attributes().value("class") == u"lane") {
            lanes << xml.attributes().value("id").toString();
            edges << int(xml.attributes().value("d").count(u'V'));
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(lanes.size(), 10);
    QCOMPARE(lanes.front(), QStringLiteral("voie-10"));
    QCOMPARE(lanes.back(), QStringLiteral("voie-1"));
    // Voie 10: 1 0 0 0 1 1; Voie 1: 1 0 1 1 0 1; Voie 9 to 2: 1 0 0 0 0 0.
    QCOMPARE(edges, (QList<int>{2, 1, 1, 1, 1, 1, 1, 1, 1, 4}));
}

// The planned timeline, as sigrok-cli and GTKWave read it: step k at k × --step, 1000 ms
// without it.
void CliRunTest::showAsVcdReadBack() {
    const QList<int> values = {0x3FF, 0x000, 0x001, 0x001, 0x200, 0x201};
    writeFile(dir_->filePath("six.txt"), sequenceFileOf(values));
    for (const int stepMs : {250, 1000}) {
        QStringList arguments = {"show", "--vcd", "%DIR%/six.vcd", "%DIR%/six.txt"};
        if (stepMs != 1000)
            arguments << "--step" << QString::number(stepMs);
        const Finished finished = run(arguments);
        QCOMPARE(finished.exitCode, 0);
        QCOMPARE(finished.err, QString());

        WireTimeline expected;
        for (int channel = 1; channel <= 10; ++channel)
            expected.wires << QStringLiteral("Voie_%1").arg(channel);
        expected.initial = QList<int>(10, 1);
        // Voie 1: 1 0 1 1 0 1; Voie 10: 1 0 0 0 1 1; the others: 1 0 0 0 0 0.
        const qint64 step = stepMs * 1000;
        for (int channel = 1; channel <= 10; ++channel)
            expected.edges.append({step, expected.wires[channel - 1], 0});
        expected.edges.append({2 * step, "Voie_1", 1});
        expected.edges.append({4 * step, "Voie_1", 0});
        expected.edges.append({4 * step, "Voie_10", 1});
        expected.edges.append({5 * step, "Voie_1", 1});
        expected.end = 6 * step;

        QString error;
        const QString path = dir_->filePath("six.vcd");
        const WireTimeline bySigrok = readWithSigrok(path, 1000, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(bySigrok.lines(), sampledEvery(expected, 1000).lines());
        const WireTimeline throughFst = readThroughFst(path, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(throughFst.lines(), expected.lines());
    }
}

namespace {

const QRegularExpression FiguresLine(QStringLiteral(
    "^(\\d+) pas, retard médian \\d+(,\\d+)? ms, pire \\d+(,\\d+)? ms, réponse la plus "
    "lente \\d+(,\\d+)? ms, dérive -?\\d+(,\\d+)? ms\n$"));

// A record read back by both readers of the field: the exact timeline through GTKWave's, and
// sigrok's sampled one, which must agree with it.
WireTimeline readRecord(const QString& path, QString& error) {
    const WireTimeline exact = readThroughFst(path, error);
    if (!error.isEmpty())
        return exact;
    const WireTimeline bySigrok = readWithSigrok(path, 1000, error);
    if (error.isEmpty() && bySigrok.lines() != sampledEvery(exact, 1000).lines())
        error = QStringLiteral("sigrok-cli reads otherwise:\n") + bySigrok.lines().join(u'\n') +
                QStringLiteral("\nGTKWave:\n") + sampledEvery(exact, 1000).lines().join(u'\n');
    return exact;
}

QStringList recordWires() {
    QStringList wires;
    for (int channel = 1; channel <= 10; ++channel)
        wires << QStringLiteral("Voie_%1").arg(channel);
    return wires << QStringLiteral("reponse");
}

} // namespace

// Each frame's edges where the board saw the frame, on one monotonic clock, and a pulse of the
// answer wire for each 'U'.
void CliRunTest::recordedRunAsTheBoardSawIt() {
    const QList<int> values = {0x001, 0x002, 0x004, 0x008, 0x010, 0x020,
                               0x040, 0x080, 0x100, 0x200, 0x3FF, 0x155};
    writeFile(dir_->filePath("twelve.txt"), sequenceFileOf(values));
    board_->answerAheadOfOrdinaryWork();
    // From its second step: the record starts with the first one played.
    const Finished finished = run({"play", "-p", "%PORT%", "--step", "20", "--from", "2", "--final",
                                   "000", "--record", "%DIR%/run.vcd", "%DIR%/twelve.txt"});
    QCOMPARE(finished.err, QString());
    QCOMPARE(finished.exitCode, 0);
    const auto figures = FiguresLine.match(finished.out);
    QVERIFY2(figures.hasMatch(), qPrintable(finished.out));
    QCOMPARE(figures.captured(1), QStringLiteral("11"));
    QCOMPARE(framesAtBoard(), hexOf(values.mid(1)) << "000");

    QString error;
    const WireTimeline record = readRecord(dir_->filePath("run.vcd"), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(record.wires, recordWires());
    QCOMPARE(record.initial, (QList<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QList<qint64> frameTimes{0};
    int answers = 0;
    for (const WireTimeline::Edge& edge : record.edges) {
        if (edge.wire == u"reponse")
            answers += edge.level;
        else if (frameTimes.back() != edge.time)
            frameTimes << edge.time;
    }
    QCOMPARE(answers, values.size());
    QCOMPARE(frameTimes.size(), values.size());
    // The two clocks are one, but the record counts from its first frame: the board's times are
    // set against it by their median offset, so that no single frame the board was slow to
    // read shifts all the others.
    QList<qint64> atBoard;
    for (int k = 0; k < frameTimes.size(); ++k)
        atBoard << std::chrono::duration_cast<std::chrono::microseconds>(board_->frameTime(k) -
                                                                         board_->frameTime(0))
                       .count();
    QList<qint64> offsets;
    for (int k = 0; k < frameTimes.size(); ++k)
        offsets << atBoard[k] - frameTimes[k];
    std::sort(offsets.begin(), offsets.end());
    const qint64 offset = offsets[offsets.size() / 2];
    // Each frame's time within a quarter of its 20 ms step of the board's, and most of them
    // within a millisecond: a busy machine may let the board read one frame late, but a record
    // that wrote anything but the sending time would be off on every frame.
    QList<qint64> deviations;
    for (int k = 0; k < frameTimes.size(); ++k) {
        deviations << qAbs(frameTimes[k] + offset - atBoard[k]);
        QVERIFY2(deviations.back() <= 5000,
                 qPrintable(QStringLiteral("frame %1: %2 µs in the record, %3 µs at the board "
                                           "(offset %4 µs)")
                                .arg(k)
                                .arg(frameTimes[k])
                                .arg(atBoard[k])
                                .arg(offset)));
    }
    std::sort(deviations.begin(), deviations.end());
    QVERIFY2(deviations[deviations.size() / 2] <= 1000,
             qPrintable(
                 QStringLiteral("median deviation %1 µs").arg(deviations[deviations.size() / 2])));
    QVERIFY(record.end > frameTimes.back());
}

// A run that ends early leaves a record both readers load whole, its end said in a comment.
void CliRunTest::recordOfARunCutShort_data() {
    QTest::addColumn<QString>("cut");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("comment");

    QTest::newRow("SIGINT") << "SIGINT" << 130 << "jeu interrompu par SIGINT";
    // Its step's fault and its final value's, which the board does not answer either.
    QTest::newRow("the board falls silent")
        << "silent" << 5 << "la carte n'a pas repondu a la valeur finale 000";
    QTest::newRow("the port goes away") << "unplug" << 7 << "a ete perdu";
    QTest::newRow("a wrong answer") << "wrong" << 6 << "la carte a repondu";
    // Killed, it closes nothing: what it wrote after each event is all there is.
    QTest::newRow("SIGKILL") << "SIGKILL" << -1 << "";
}

void CliRunTest::recordOfARunCutShort() {
    QFETCH(QString, cut);
    QFETCH(int, exitCode);
    QFETCH(QString, comment);
    QProcess* process = start({"play", "-p", "%PORT%", "--step", "20", "--loop", "--final", "000",
                               "--record", "%DIR%/cut.vcd", "%DIR%/long.txt"});
    QVERIFY(board_->waitForFrames(15, 10000));
    if (cut.startsWith("SIG"))
        ::kill(pid_t(process->processId()), cut == u"SIGINT" ? SIGINT : SIGKILL);
    else if (cut == u"silent")
        board_->setAnswer({});
    else if (cut == u"wrong")
        board_->setAnswer("x");
    else
        board_->unplug();
    const Finished finished = finish(process, 10000);
    QCOMPARE(finished.exitCode, exitCode);
    QVERIFY2(exitCode < 0 || FiguresLine.match(finished.out).hasMatch(), qPrintable(finished.out));

    const QString path = dir_->filePath("cut.vcd");
    QString error;
    const WireTimeline record = readRecord(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(record.wires, recordWires());
    QVERIFY(record.edges.size() >= 15);
    if (comment.isEmpty())
        return;
    const QByteArray text = readAll(path);
    const qsizetype at = text.indexOf("$comment ");
    QVERIFY2(at > 0 && text.indexOf(comment.toLatin1(), at) > at, text.right(400).constData());
}

// A step the program wrote late, stopped past the time of the next one, is said where it went.
void CliRunTest::recordSaysALateStep() {
    QProcess* process = start(
        {"play", "-p", "%PORT%", "--step", "100", "--record", "%DIR%/late.vcd", "%DIR%/three.txt"});
    QVERIFY(board_->waitForFrames(1, 5000));
    stopFor(process, 400);
    const Finished finished = finish(process);
    QCOMPARE(finished.exitCode, 0);
    QVERIFY2(FiguresLine.match(finished.out).hasMatch(), qPrintable(finished.out));
    const QString path = dir_->filePath("late.vcd");
    QString error;
    readRecord(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    static const QRegularExpression late(
        "\\$comment \\d+ us : le pas 2, passage 1 est parti \\d+(,\\d+)? ms apres son echeance "
        "\\(pas de 100 ms\\) \\$end\n");
    const QString text = QString::fromLatin1(readAll(path));
    QVERIFY2(late.match(text).hasMatch(), qPrintable(text.right(300)));
}

// Where a record may go: never over its sequence, and nothing goes to the board when it
// cannot be written; on standard output, the figures move to standard error.
void CliRunTest::recordTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("frames");

    QTest::newRow("the sequence itself")
        << "%DIR%/three.txt" << 2
        << "ondavel-cli : --record « %DIR%/three.txt » est le fichier de la séquence : le relevé "
           "le remplacerait ; choisissez un autre nom\n"
        << 0;
    QTest::newRow("a folder that is not there")
        << "%DIR%/nowhere/run.vcd" << 1
        << "ondavel-cli : impossible d'écrire %DIR%/nowhere/run.vcd (fichier ou dossier "
           "introuvable) : vérifiez le dossier et ses droits\n"
        << 0;
    QTest::newRow("standard output") << "-" << 0 << "" << 3;
    QTest::newRow("a FIFO, written through") << "%DIR%/fifo" << 0 << "" << 3;
    QTest::newRow("--stats alone") << "" << 0 << "" << 3;
}

void CliRunTest::recordTargets() {
    QFETCH(QString, target);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(int, frames);
    const QString fifo = dir_->filePath("fifo");
    if (target.endsWith("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess* process =
        // Steps and a wait for each answer long enough for a busy machine: what is tested is
        // where the record goes.
        start(QStringList{"play", "-p", "%PORT%", "--step", "100", "--answer-timeout", "2000"} +
              (target.isEmpty() ? QStringList{"--stats"} : QStringList{"--record", target}) +
              QStringList{"%DIR%/three.txt"});
    const QByteArray throughFifo = target.endsWith("fifo") ? readFifo(fifo, *process) : "";
    const Finished finished = finish(process);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(board_->frameCount(), frames);
    QCOMPARE(readAll(dir_->filePath("three.txt")), sequenceFileOf(ThreeSteps));
    if (exitCode != 0) {
        QCOMPARE(finished.err, expanded({err}).front());
        QCOMPARE(finished.out, QString());
        return;
    }
    // The figures are the run's result on standard output, unless the record is there.
    const QString& figures = target == u"-" ? finished.err : finished.out;
    const auto line = FiguresLine.match(figures);
    QVERIFY2(line.hasMatch(), qPrintable(figures));
    QCOMPARE(line.captured(1), QStringLiteral("3"));
    if (target.isEmpty())
        return;
    QCOMPARE(typeOf(fifo) == S_IFIFO, target.endsWith("fifo"));
    const QString path = dir_->filePath("out.vcd");
    writeFile(path, target == u"-" ? finished.out.toLatin1() : throughFifo);
    QString error;
    const WireTimeline record = readRecord(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(record.wires, recordWires());
}

void CliRunTest::showOnAPipe() {
    const Finished finished = run({"show", "%DIR%/three.txt"});
    QCOMPARE(finished.exitCode, 0);
    const QStringList lines = finished.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], QStringLiteral("Pas     1"));
    QCOMPARE(lines[1], QStringLiteral("Voie 10 \u2581\u2581\u2580"));
    QCOMPARE(lines[10], QStringLiteral("Voie 1  \u2580\u2581\u2581"));
    // Not a terminal: 80 columns.
    QList<int> many;
    for (int i = 0; i < 100; ++i)
        many << i % 2;
    writeFile(dir_->filePath("hundred.txt"), sequenceFileOf(many));
    const Finished wide = run({"show", "%DIR%/hundred.txt"});
    for (const QString& line : wide.out.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
    QCOMPARE(wide.out.count("Voie 10 "), 2);
    // A width asked for, by the option or by COLUMNS.
    const Finished narrow = run({"show", "--width", "40", "%DIR%/hundred.txt"});
    QCOMPARE(narrow.exitCode, 0);
    QCOMPARE(narrow.out.count("Voie 10 "), 3); // --width counts the lanes: 40 steps a block
    for (const QString& line : narrow.out.split(u'\n')) {
        if (line.startsWith(u"Voie"))
            QVERIFY2(line.size() == 8 + 40 || line.size() == 8 + 20, qPrintable(line));
    }
    qputenv("COLUMNS", "58");
    const Finished columns = run({"show", "%DIR%/hundred.txt"});
    qunsetenv("COLUMNS");
    QCOMPARE(columns.out.count("Voie 10 "), 2); // 50 steps a block
    for (const QString& line : columns.out.split(u'\n'))
        QVERIFY2(line.size() <= 58, qPrintable(line));
}

void CliRunTest::showOutputTargets_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("target"); // in the folder, but for standard output
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    const struct {
        const char* name;
        const char* target;
        const char* kind;
        int exitCode;
    } targets[] = {
        {"new file", "out", "none", 0},
        {"existing file, replaced", "out", "file", 0},
        {"FIFO, written in place", "out", "fifo", 0},
        {"character device, written in place", "out", "device", 0},
        {"standard output", "-", "none", 0},
        {"standard output by its name", "/dev/stdout", "none", 0},
        {"the sequence itself", "three.txt", "none", 2},
        {"a hard link to the sequence", "out", "hard link", 2},
        {"a symbolic link to the sequence", "out", "symbolic link", 2},
        {"a link to a file not there yet: written where it leads, the link kept", "out",
         "dangling link", 0},
    };
    for (const char* option : {"--svg", "--vcd"}) {
        for (const auto& target : targets)
            QTest::addRow("%s, %s", option, target.name)
                << option << target.target << target.kind << target.exitCode;
    }
}

// A node that is not a regular file stays what it is; the sequence is never written over.
void CliRunTest::showOutputTargets() {
    QFETCH(QString, option);
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    const QString path =
        target.startsWith(u'/') || target == u"-" ? target : dir_->filePath(target);
    const QString sequence = dir_->filePath("three.txt");
    const QByteArray sequenceBytes = readAll(sequence);
    const QByteArray encoded = QFile::encodeName(path);
    if (kind == u"file") {
        writeFile(path, "former");
    } else if (kind == u"fifo") {
        QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
    } else if (kind == u"device") {
        // /dev/null's own numbers: written to, it takes everything and keeps nothing.
        if (::mknod(encoded.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("no right to make a device node here");
    } else if (kind == u"hard link") {
        QVERIFY(::link(QFile::encodeName(sequence).constData(), encoded.constData()) == 0);
    } else if (kind == u"symbolic link") {
        QVERIFY(QFile::link(sequence, path));
    } else if (kind == u"dangling link") {
        // Relative, through a second link, as a user's links often are.
        QVERIFY(QFile::link(QStringLiteral("second-link"), path));
        QVERIFY(QFile::link(QStringLiteral("picture"), dir_->filePath("second-link")));
    }
    const mode_t type = typeOf(path);

    QProcess* process = start({"show", option, path, "%DIR%/three.txt"});
    const QByteArray fromFifo = kind == u"fifo" ? readFifo(path, *process) : QByteArray();
    const Finished finished = finish(process);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(readAll(sequence), sequenceBytes);
    if (exitCode != 0) {
        QCOMPARE(finished.err, "ondavel-cli : " + option + " « " + path +
                                   " » est le fichier de la séquence : " +
                                   (option == u"--svg" ? "l'image" : "le chronogramme") +
                                   " le remplacerait ; choisissez un autre nom\n");
        QCOMPARE(typeOf(path), type);
        return;
    }
    QCOMPARE(finished.err, QString());
    if (target == u"/dev/stdout" || target == u"-") {
        QVERIFY(isWholeOutput(option, finished.out.toUtf8()));
        return;
    }
    if (kind == u"fifo")
        QVERIFY(isWholeOutput(option, fromFifo));
    else if (kind != u"device")
        QVERIFY(isWholeOutput(option, readAll(path)));
    QCOMPARE(typeOf(path), kind == u"none" || kind == u"file" ? mode_t(S_IFREG) : type);
    if (kind == u"dangling link")
        QVERIFY(isWholeOutput(option, readAll(dir_->filePath("picture"))));
    // The three sequences and the target (with the links' ends), nothing more.
    QCOMPARE(QDir(dir_->path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
             kind == u"dangling link" ? 6 : 4);
}

void CliRunTest::showSvgUnderADiskFault_data() {
    QTest::addColumn<QByteArray>("rule"); // %D stands for the folder
    QTest::addColumn<bool>("existing");
    const struct {
        const char* name;
        const char* rule;
    } faults[] = {{"creating the new content", "open:EIO:%D/#*"},
                  {"writing it", "write:ENOSPC:%D/*"},
                  {"syncing it", "sync:EDQUOT:%D/*"},
                  {"naming it", "rename:EROFS:%D/out.svg"},
                  {"syncing the folder", "sync:EIO:%D"}};
    for (const auto& fault : faults) {
        QTest::addRow("%s, new file", fault.name) << QByteArray(fault.rule) << false;
        QTest::addRow("%s, existing file", fault.name) << QByteArray(fault.rule) << true;
    }
}

// One line says the picture could not be written; the target holds its whole former content or
// the whole picture, and no temporary file is left beside it.
void CliRunTest::showSvgUnderADiskFault() {
    QFETCH(QByteArray, rule);
    QFETCH(bool, existing);
    const QString path = dir_->filePath("out.svg");
    if (existing)
        writeFile(path, "former");
    const QStringList before = entries(dir_->path());
    extraEnvironment_.insert("LD_PRELOAD", DISK_FAULTS_LIBRARY);
    extraEnvironment_.insert("DISK_FAULTS", rule.replace("%D", QFile::encodeName(dir_->path())));
    // The sanitizers' own library then comes second; it still sees every call.
    extraEnvironment_.insert("ASAN_OPTIONS",
                             qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");

    const Finished finished = run({"show", "--svg", path, "%DIR%/three.txt"});
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.err.startsWith("ondavel-cli : impossible d'écrire " + path + " (") &&
                 finished.err.count(u'\n') == 1,
             qPrintable(finished.err));
    const QByteArray content = readAll(path);
    QVERIFY2(content == (existing ? QByteArray("former") : QByteArray("<missing>")) ||
                 isWholeSvg(content),
             content.constData());
    QStringList after = entries(dir_->path());
    if (!existing)
        after.removeOne("out.svg");
    QCOMPARE(after, before);
}

// A name is bytes: one made under Latin-1 is found, named in messages as it was given, and
// --svg writes the very name given, not one with U+FFFD in place of its byte.
void CliRunTest::fileNamesThatAreNotUtf8() {
    const QByteArray folder = QFile::encodeName(dir_->path());
    // QTemporaryDir cannot remove names it cannot decode either.
    const auto removeThem = qScopeGuard([&] {
        for (const QByteArray& name : namesIn(folder))
            ::unlink((folder + '/' + name).constData());
    });
    const QByteArray sequence = folder + "/caf\xe9.txt";
    writeAt(sequence, sequenceFileOf(ThreeSteps));

    const auto [checked, checkOut, checkErr] = runWithBytes({"check", sequence});
    QCOMPARE(checked, 0);
    QCOMPARE(checkOut, sequence + QStringLiteral(" : 3 pas, 3 s à 1000 ms le pas\n").toUtf8());

    const QByteArray absent = folder + "/absent\xe9.txt";
    const auto [missing, missingOut, missingErr] = runWithBytes({"check", absent});
    QCOMPARE(missing, 3);
    QCOMPARE(missingErr, "ondavel-cli : " + absent + " : fichier introuvable (Erreur 27)\n");

    const QByteArray picture = folder + "/r\xe9sultat.svg";
    QList<QByteArray> names = namesIn(folder);
    const auto [shown, shownOut, shownErr] = runWithBytes({"show", "--svg", picture, sequence});
    QCOMPARE(shown, 0);
    QVERIFY(isWholeSvg(readAt(picture)));
    names << "r\xe9sultat.svg";
    std::sort(names.begin(), names.end());
    QCOMPARE(namesIn(folder), names);
}

void CliRunTest::portsListsNoPseudoTerminal() {
    const Finished finished = run({"ports"});
    QCOMPARE(finished.exitCode, 0);
    QVERIFY(!finished.out.contains(board_->portPath()));
    for (const QString& line : finished.out.split(u'\n', Qt::SkipEmptyParts)) {
        QCOMPARE(line.count(u'\t'), 5);
        QVERIFY2(line.startsWith("/dev/"), qPrintable(line));
    }
}

void CliRunTest::helpAndVersion_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStart");
    QTest::addColumn<QString>("errStart");

    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << "ondavel-cli " ONDAVEL_VERSION "\n"
                               << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage : ondavel-cli COMMANDE"
                            << "";
    QTest::newRow("a command's help")
        << QStringList{"play", "--help"} << 0 << "Usage : ondavel-cli play"
        << "";
    QTest::newRow("unknown option") << QStringList{"send", "--bogus"} << 2 << ""
                                    << "ondavel-cli : option « --bogus » inconnue pour « send »";
}

void CliRunTest::helpAndVersion() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outStart);
    QFETCH(QString, errStart);
    const Finished finished = run(arguments);
    QCOMPARE(finished.exitCode, exitCode);
    const auto startsAs = [](const QString& text, const QString& start) {
        return start.isEmpty() ? text.isEmpty() : text.startsWith(start);
    };
    QVERIFY2(startsAs(finished.out, outStart) && startsAs(finished.err, errStart),
             qPrintable("out: " + finished.out + " err: " + finished.err));
}

void CliRunTest::sessionThroughPipes_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("fromFile"); // the input a regular file rather than a pipe
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("answers"); // whole lines; "…" at the end: its beginning
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("exitCode");

    // A regular file is a script read to its end: its end stops no wait nor play.
    QTest::newRow("a script file: values, a wait, the state, a play; the final value at its end")
        << QByteArray("U") << QStringList{"--final", "000"} << true
        << QByteArray("send 155\nstate\n# a note\n\nwait 10\n"
                      "play %DIR%/three.txt --step 20\nstate\nsend 0x2a")
        << QStringList{"ok 155", "ok 155", "ok", "ok", "ok 200", "ok 02A"}
        << QStringList{"155", "001", "002", "200", "02A", "000"} << 0;
    QTest::newRow("refused lines are answered and the session goes on; quit ends it")
        << QByteArray("U") << QStringList{} << false
        << QByteArray("send 400\nblink\nwait soon\nplay %DIR%/bad.txt\n"
                      "play %DIR%/three.txt --step 3\nsend 1\nquit\nsend 2\n")
        << QStringList{"erreur 2 valeur « 400 » non valide…",
                       "erreur 2 commande « blink » inconnue : send, on, off, wait, state, play, "
                       "stop, json, plain ou quit",
                       "erreur 2 wait « soon » : un nombre entier de 0 à 86400000 est attendu",
                       "erreur 3 …bad.txt : …",
                       "erreur 2 --step 3 est trop court…",
                       "ok 001",
                       "ok"}
        << QStringList{"001"} << 0;
    // The final value's own missing answer is said on standard error, with its exit code.
    QTest::newRow("silent board: 5, and the session goes on")
        << QByteArray() << QStringList{"--final", "000"} << false << QByteArray("send 1\nstate\n")
        << QStringList{"erreur 5 la carte n'a pas répondu à la valeur 001 en 600 ms : vérifiez…",
                       "inconnu"}
        << QStringList{"001", "000"} << 5;
    QTest::newRow("wrong answers: 6, each")
        << QByteArray("x") << QStringList{} << false << QByteArray("send 1\nsend 2\n")
        << QStringList{"erreur 6 la carte a répondu 0x78 au lieu de « U » à la valeur 001 : …",
                       "erreur 6 la carte a répondu 0x78 au lieu de « U » à la valeur 002 : …"}
        << QStringList{"001", "002"} << 0;
    // The session command with the motor's profile: the start value at the opening, what
    // breaks the group answered with nothing sent, the safe value at the end.
    QTest::newRow("with a profile: start value, refusals, safe value")
        << QByteArray("U") << QStringList{"--profile", "%DIR%/motor.ini"} << false
        << QByteArray("send 3\nplay %DIR%/group.txt --step 100\nsend 1\n")
        << QStringList{"erreur 3 Voie 1 et Voie 2 sont du même groupe",
                       "erreur 3 …group.txt : Pas 2 : Voie 1 et Voie 2 sont du même groupe…",
                       "ok 001"}
        << QStringList{"000", "001", "200"} << 0;
    QTest::newRow("with a profile: a channel on and off, a group is no channel, stop with no play")
        << QByteArray("U") << QStringList{"--profile", "%DIR%/motor.ini"} << false
        << QByteArray("on 2\noff 2\non moteur\nstop\n")
        << QStringList{"ok 002", "ok 000", "erreur 2 on moteur : voie inconnue…", "ok"}
        << QStringList{"000", "002", "000", "200"} << 0;
    QTest::newRow("with a profile: state knows the start value")
        << QByteArray("U") << QStringList{"--profile", "%DIR%/motor.ini"} << false
        << QByteArray("state\n") << QStringList{"ok 000"} << QStringList{"000", "200"} << 0;
    QTest::newRow("--json")
        << QByteArray("U") << QStringList{"--json"} << false
        << QByteArray("send 1\nstate\nsend 'a\"b'\nquit\n")
        << QStringList{R"({"ok": true, "value": "001"})", R"({"ok": true, "value": "001"})",
                       R"({"ok": false, "code": 2, "error": "valeur « a\"b » non valide…)",
                       R"({"ok": true})"}
        << QStringList{"001"} << 0;
}

// A bench's script drives one session through pipes: one answer line per command, the frames
// at the board, the final value at the end of its input.
void CliRunTest::sessionThroughPipes() {
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, options);
    QFETCH(bool, fromFile);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, frames);
    QFETCH(int, exitCode);
    board_->setAnswer(answer);
    writeFile(dir_->filePath("motor.ini"),
              "[groupes]\nmoteur=1,2\n[securite]\ndepart=000\nrepli=200\n");
    writeFile(dir_->filePath("group.txt"), sequenceFileOf({0x001, 0x003}));

    input.replace("%DIR%", QFile::encodeName(dir_->path()));
    if (fromFile)
        writeFile(dir_->filePath("script.txt"), input);
    QProcess* process = start(QStringList{"session", "-p", "%PORT%"} + options, {},
                              fromFile ? dir_->filePath("script.txt") : QString());
    if (!fromFile) {
        process->write(input);
        process->closeWriteChannel();
    }
    const Finished finished = finish(process);
    QCOMPARE(finished.exitCode, exitCode);
    const QStringList lines = finished.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), answers.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString expected = answers[i];
        const bool beginning = expected.endsWith(u'…');
        if (beginning)
            expected.chop(1);
        const bool matches = beginning ? lines[i].startsWith(expected.section(u'…', 0, 0)) &&
                                             lines[i].contains(expected.section(u'…', -1))
                                       : lines[i] == expected;
        QVERIFY2(matches, qPrintable(lines[i] + "\nexpected: " + answers[i]));
    }
    QCOMPARE(framesAtBoard(), frames);
    QCOMPARE(finished.err.isEmpty(), exitCode == 0);
}

void CliRunTest::sessionEnds_data() {
    QTest::addColumn<QByteArray>("before"); // a command answered before the end comes
    QTest::addColumn<QByteArray>("during"); // a command in progress when it comes
    QTest::addColumn<QString>("end");       // a signal's name, or "unplug"
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("SIGTERM while it waits for a line: the final value")
        << QByteArray("send 1\n") << QByteArray() << "SIGTERM" << QStringList{"ok 001"}
        << QStringList{"001", "000"} << 143;
    QTest::newRow("SIGINT during a wait: its answer, then the final value")
        << QByteArray("send 1\n") << QByteArray("wait 20000\n") << "SIGINT"
        << QStringList{"ok 001", "erreur 130 interrompu par SIGINT"} << QStringList{"001", "000"}
        << 130;
    QTest::newRow("SIGHUP during a play: the final value")
        << QByteArray() << QByteArray("play %DIR%/long.txt --step 150\n") << "SIGHUP"
        << QStringList{"erreur 129 interrompu par SIGHUP"} << QStringList{} << 129;
    // Nothing more can go out: the session ends with the lost port's code, without a final.
    QTest::newRow("port lost, then the end of input: 7 all the same")
        << QByteArray("send 1\n") << QByteArray() << "unplug" << QStringList{"ok 001"}
        << QStringList{"001"} << 7;
    QTest::newRow("port lost while idle: said by state")
        << QByteArray("send 1\n") << QByteArray("state\n") << "unplug"
        << QStringList{"ok 001", "erreur 7 le port …"} << QStringList{"001"} << 7;
    QTest::newRow("port lost: 7 at the next command")
        << QByteArray("send 1\n") << QByteArray("send 2\n") << "unplug"
        << QStringList{"ok 001", "erreur 7 le port …"} << QStringList{"001"} << 7;
}

void CliRunTest::sessionEnds() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, during);
    QFETCH(QString, end);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, frames);
    QFETCH(int, exitCode);

    QProcess* process = start({"session", "-p", "%PORT%", "--final", "000"});
    process->write(before);
    if (!before.isEmpty())
        QVERIFY(QTest::qWaitFor([&] { return process->canReadLine(); }, 5000));
    if (end == u"unplug") {
        board_->unplug();
        QTest::qWait(200);
        process->write(during);
        process->closeWriteChannel();
    } else {
        process->write(during.replace("%DIR%", QFile::encodeName(dir_->path())));
        QVERIFY(board_->waitForFrames(before.isEmpty() && !during.isEmpty() ? 3 : 1, 5000));
        QTest::qWait(100);
        ::kill(pid_t(process->processId()), end == u"SIGTERM"  ? SIGTERM
                                            : end == u"SIGINT" ? SIGINT
                                                               : SIGHUP);
    }
    const Finished finished = finish(process, 10000);
    QCOMPARE(finished.exitCode, exitCode);
    const QStringList lines = finished.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), answers.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(answers[i].endsWith(u'…') ? lines[i].startsWith(answers[i].chopped(1))
                                           : lines[i] == answers[i],
                 qPrintable(lines[i]));
    QStringList atBoard = framesAtBoard();
    if (frames.isEmpty()) {
        // The steps played, each whole, then the final value.
        QVERIFY2(atBoard.size() >= 4, qPrintable(atBoard.join(u' ')));
        QCOMPARE(atBoard.takeLast(), QStringLiteral("000"));
        QCOMPARE(atBoard, hexOf(longSequence().first(atBoard.size())));
    } else {
        QCOMPARE(atBoard, frames);
    }
}

void CliRunTest::useProfile(const QByteArray& profile) {
    writeFile(dir_->filePath("p.ini"), profile);
    QVERIFY(QDir().mkpath(dir_->filePath("runtime")));
    extraEnvironment_.insert("XDG_CONFIG_HOME", dir_->filePath("config"));
    extraEnvironment_.insert("XDG_RUNTIME_DIR", dir_->filePath("runtime"));
}

// The motor's two relays in a group, a heater limited in time: what reaches the board for each
// command, and the dead time between a group's off-frame and its on-frame, measured there.
void CliRunTest::rulesOfTheProfile_data() {
    QTest::addColumn<QStringList>("first"); // a run before, without the profile ("": none)
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("frames"); // those of the run itself
    QTest::addColumn<int>("gapAfter");       // a frame's index (-1: none); the frame after...
    QTest::addColumn<int>("leastGapMs");     // ...it, or the last when it is 0, this long later
    // The heater's pulse is timed from its frame's sending: the board may see it a little short.
    const int heaterPulseMs = 300 - int(VirtualBoard::ReadingDelay.count());
    QTest::addColumn<QString>("err"); // standard error, %DIR% for the folder

    const QStringList send = {"send", "-p", "%PORT%", "--no-realtime", "--profile", "%DIR%/p.ini"};
    const QStringList play = {"play", "-p", "%PORT%", "--no-realtime", "--profile", "%DIR%/p.ini"};
    QTest::newRow("a grouped command: the others off, the dead time, the value")
        << QStringList() << send + QStringList{"001"} << 0 << QStringList{"000", "001"} << 0 << 80
        << "";
    QTest::newRow("two outputs of one group: refused, nothing sent")
        << QStringList() << send + QStringList{"003"} << 3 << QStringList() << -1 << 0
        << "ondavel-cli : Voie 1 et Voie 2 sont du même groupe\n";
    QTest::newRow("--on by name: the newcomer wins, the others as the board left them")
        << QStringList{"send", "-p", "%PORT%", "202"} << send + QStringList{"--on", "moteur avant"}
        << 0 << QStringList{"200", "201"} << 0 << 80 << "";
    QTest::newRow("--off by number")
        << QStringList{"send", "-p", "%PORT%", "201"} << send + QStringList{"--off", "1"} << 0
        << QStringList{"200"} << -1 << 0 << "";
    QTest::newRow("--on with the board's value unknown: refused, nothing sent")
        << QStringList() << send + QStringList{"--on", "1"} << 2 << QStringList() << -1 << 0
        << "ondavel-cli : --on et --off partent de la valeur que la carte a confirmée en "
           "dernier, et celle de %PORT% n'est pas connue (jamais commandée d'ici depuis le "
           "démarrage) : envoyez d'abord une valeur entière, par exemple « ondavel-cli send 000 "
           "»\n";
    QTest::newRow("an output with a maximum: send turns it off at its time (a pulse)")
        << QStringList() << send + QStringList{"004"} << 0 << QStringList{"004", "000"} << 0
        << heaterPulseMs
        << "ondavel-cli : Voie 3 (Chauffage) reste allumée 300 ms au plus : attente de son "
           "terme pour l'éteindre\n"
           "ondavel-cli : Voie 3 éteinte au bout de sa durée maximale (300 ms)\n";
    QTest::newRow("a sequence that breaks a group: refused before the port, nothing sent")
        << QStringList() << play + QStringList{"%DIR%/s.txt"} << 3 << QStringList() << -1 << 0
        << "ondavel-cli : %DIR%/s.txt : Pas 2 : Voie 1 et Voie 2 sont du même groupe\n";
    QTest::newRow("a step from one motor relay to the other: two frames within the step")
        << QStringList() << play + QStringList{"--step", "300", "%DIR%/t.txt"} << 0
        << QStringList{"000", "001", "000", "002", "000"} << 2 << 80 << "";
    QTest::newRow("a play's final value that leaves the heater on: a pulse too")
        << QStringList() << play + QStringList{"--step", "100", "--final", "004", "%DIR%/h.txt"}
        << 0 << QStringList{"004", "004", "000"} << 0 << heaterPulseMs
        << "ondavel-cli : Voie 3 (Chauffage) reste allumée 300 ms au plus : attente de son "
           "terme pour l'éteindre\n"
           "ondavel-cli : Voie 3 éteinte au bout de sa durée maximale (300 ms)\n";
    QTest::newRow("a play's --final that breaks a group: refused before the port, nothing sent")
        << QStringList() << play + QStringList{"--final", "003", "%DIR%/t.txt"} << 2
        << QStringList() << -1 << 0
        << "ondavel-cli : --final 003 : Voie 1 et Voie 2 sont du même groupe\n";
    QTest::newRow("the same refusal shown by --dry-run")
        << QStringList() << play + QStringList{"--dry-run", "--final", "003", "%DIR%/t.txt"} << 2
        << QStringList() << -1 << 0
        << "ondavel-cli : --final 003 : Voie 1 et Voie 2 sont du même groupe\n";
    QTest::newRow("a session's --final that breaks a group: refused before the port")
        << QStringList()
        << QStringList{"session", "-p", "%PORT%", "--profile", "%DIR%/p.ini", "--final", "3"} << 2
        << QStringList() << -1 << 0
        << "ondavel-cli : --final 003 : Voie 1 et Voie 2 sont du même groupe\n";
    QTest::newRow("a final value from one motor relay to the other: two frames, the dead time")
        << QStringList() << play + QStringList{"--step", "300", "--final", "002", "%DIR%/m.txt"}
        << 0 << QStringList{"000", "001", "000", "002"} << 2 << 80 << "";
    QTest::newRow("without a profile, the value as given")
        << QStringList() << QStringList{"send", "-p", "%PORT%", "003"} << 0 << QStringList{"003"}
        << -1 << 0 << "";
}

void CliRunTest::rulesOfTheProfile() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, frames);
    QFETCH(int, gapAfter);
    QFETCH(int, leastGapMs);
    QFETCH(QString, err);
    // The gaps are read at the board: its reader runs ahead of ordinary work, as a board of its
    // own reads its line whatever the computer's load.
    board_->answerAheadOfOrdinaryWork();
    useProfile("[voies]\n1=Moteur avant\n2=Moteur arrière\n3=Chauffage\n[groupes]\nmoteur=1,2\n"
               "[securite]\ntemps_mort=80\nduree_max_3=300\nrepli=000\n");
    writeFile(dir_->filePath("s.txt"), sequenceFileOf({0x001, 0x003}));
    writeFile(dir_->filePath("t.txt"), sequenceFileOf({0x001, 0x002}));
    writeFile(dir_->filePath("h.txt"), sequenceFileOf({0x004}));
    writeFile(dir_->filePath("m.txt"), sequenceFileOf({0x001}));
    if (!first.isEmpty()) {
        QCOMPARE(run(first).exitCode, 0);
        QVERIFY(board_->waitForFrames(1));
        board_->clearFrames();
    }
    const Finished finished = run(arguments);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(finished.err,
             err.replace("%DIR%", dir_->path()).replace("%PORT%", board_->portPath()));
    QVERIFY(frames.isEmpty() || board_->waitForFrames(int(frames.size())));
    QCOMPARE(framesAtBoard(), frames);
    if (gapAfter >= 0) {
        const int next = gapAfter == 0 ? int(frames.size()) - 1 : gapAfter + 1;
        const auto gap = board_->frameTime(next) - board_->frameTime(gapAfter);
        QVERIFY2(
            gap >= std::chrono::milliseconds(leastGapMs),
            qPrintable(QString::number(std::chrono::duration<double, std::milli>(gap).count())));
    }
}

// A step from one motor relay to the other goes out as two frames, the second held for the
// dead time: the hold is planned, not late; the steps count as steps; both frames are in the
// record, named by the rule of every record, as the readers of the field take it.
void CliRunTest::deadTimeInTheFiguresAndTheRecord() {
    board_->answerAheadOfOrdinaryWork();
    useProfile("[voies]\n1=Moteur avant\n2=Moteur arrière\n[groupes]\nmoteur=1,2\n"
               "[securite]\ntemps_mort=80\n");
    writeFile(dir_->filePath("alt.txt"), sequenceFileOf({0x001, 0x002, 0x001, 0x002}));
    // Half a step is 75 ms: a hold taken for lateness would be said as a late step.
    const Finished finished =
        run({"play", "-p", "%PORT%", "--no-realtime", "--profile", "%DIR%/p.ini", "--step", "150",
             "--final", "000", "--record", "%DIR%/run.vcd", "%DIR%/alt.txt"});
    QCOMPARE(finished.err, QString());
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(framesAtBoard(),
             (QStringList{"000", "001", "000", "002", "000", "001", "000", "002", "000"}));
    const auto figures =
        QRegularExpression(QStringLiteral("^4 pas \\(8 trames\\), retard médian (\\d+(,\\d+)?) ms, "
                                          "pire (\\d+(,\\d+)?) ms, réponse la plus lente"))
            .match(finished.out);
    QVERIFY2(figures.hasMatch(), qPrintable(finished.out));
    // The hold is 81 ms; what is left is the machine's own lateness.
    QVERIFY2(QLocale(QLocale::French).toDouble(figures.captured(3)) < 40, qPrintable(finished.out));

    const QByteArray text = readAll(dir_->filePath("run.vcd"));
    QVERIFY2(!text.contains("$comment"), text.constData());
    QString error;
    const WireTimeline record = readRecord(dir_->filePath("run.vcd"), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList wires = recordWires();
    wires[0] = QStringLiteral("Voie_1_Moteur_avant");
    wires[1] = QStringLiteral("Voie_2_Moteur_arriere");
    QCOMPARE(record.wires, wires);
    // The planned timeline names them alike.
    QCOMPARE(run({"show", "--profile", "%DIR%/p.ini", "--step", "150", "--vcd", "%DIR%/plan.vcd",
                  "%DIR%/alt.txt"})
                 .exitCode,
             0);
    const WireTimeline plan = readThroughFst(dir_->filePath("plan.vcd"), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(plan.wires, wires.mid(0, 10));
    // The first frame on the wire, the group off, is every level at 0.
    QCOMPARE(record.initial, QList<int>(11, 0));
    QList<WireTimeline::Edge> relays;
    int rises = 0;
    int falls = 0;
    for (const WireTimeline::Edge& edge : record.edges) {
        if (edge.wire == u"reponse")
            (edge.level ? rises : falls) += 1;
        else
            relays << edge;
    }
    // A pulse for each answer, the last one low again by the end of the file.
    QCOMPARE(rises, 9);
    QCOMPARE(falls, 9);
    // Each relay on the dead time after the other went off: both frames of a step, apart.
    QCOMPARE(relays.size(), 8);
    for (qsizetype k = 0; k < relays.size(); ++k) {
        const bool on = k % 2 == 0;
        QCOMPARE(relays[k].wire, wires[(k / 2) % 2]);
        QCOMPARE(relays[k].level, on ? 1 : 0);
        if (on && k > 0)
            QVERIFY2(relays[k].time - relays[k - 1].time >= 80'000,
                     qPrintable(QString::number(relays[k].time - relays[k - 1].time)));
    }
}

// --verbose says what went out on the wire: under a group, the others off, the wait of the dead
// time, then the newcomer; never the value asked, which the rules did not send.
void CliRunTest::verboseSaysTheWire() {
    useProfile("[groupes]\nmoteur=1,2\n[securite]\ntemps_mort=80\n");
    QCOMPARE(
        run({"send", "-p", "%PORT%", "--no-realtime", "--profile", "%DIR%/p.ini", "001"}).exitCode,
        0);
    board_->clearFrames();
    const Finished finished = run({"send", "-p", "%PORT%", "--no-realtime", "--profile",
                                   "%DIR%/p.ini", "--verbose", "--on", "2"});
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(framesAtBoard(), (QStringList{"000", "002"}));
    const QStringList lines = finished.err.split(u'\n', Qt::SkipEmptyParts);
    const QString time = QStringLiteral("\\d+,\\d{3} ms : ");
    const QStringList expected{
        time + QStringLiteral("valeur 000 envoyée, réponse « U » en \\d+,\\d{3} ms"),
        time + QStringLiteral("attente de (\\d+),\\d{3} ms \\(temps mort du groupe\\)"),
        time + QStringLiteral("valeur 002 envoyée, réponse « U » en \\d+,\\d{3} ms")};
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression(u'^' + expected[i] + u'$').match(lines[i]).hasMatch(),
                 qPrintable(lines[i]));
    const int waited = QRegularExpression(expected[1]).match(lines[1]).captured(1).toInt();
    QVERIFY2(waited >= 80, qPrintable(lines[1]));
}

// Under cron there is no runtime folder, and nothing is kept: that is the cause --on says.
void CliRunTest::switchWithoutARuntimeFolder() {
    extraEnvironment_.insert("XDG_RUNTIME_DIR", "");
    const Finished finished = run({"send", "-p", "%PORT%", "--no-realtime", "--on", "3"});
    QCOMPARE(finished.exitCode, 2);
    QCOMPARE(finished.err,
             QStringLiteral("ondavel-cli : --on et --off partent de la valeur que la carte a "
                            "confirmée en dernier, gardée dans le dossier de XDG_RUNTIME_DIR, et "
                            "cette variable n'est pas définie ici (sous cron par exemple) : "
                            "définissez-la, ou envoyez une valeur entière, par exemple "
                            "« ondavel-cli send 000 »\n"));
    QCOMPARE(board_->frameCount(), 0);
}

// The profile's safe value (here 200) on every end of a run where the port remains, the run's
// own --final before it; never after send's own value, which is send's job to leave.
void CliRunTest::safeValueOnEachEnd_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");  // for a session; kept open with a signal
    QTest::addColumn<QByteArray>("answer"); // the board's
    QTest::addColumn<int>("signalNumber");  // sent after the first frame; 0: none
    QTest::addColumn<QString>("lastFrame");
    QTest::addColumn<int>("exitCode");

    const QStringList play = {"play", "-p", "%PORT%", "--profile", "%DIR%/p.ini", "--step", "100"};
    const QStringList session = {"session", "-p", "%PORT%", "--profile", "%DIR%/p.ini"};
    const QStringList send = {"send", "-p", "%PORT%", "--profile", "%DIR%/p.ini"};
    QTest::newRow("play to its end") << play + QStringList{"%DIR%/three.txt"} << QByteArray()
                                     << QByteArray("U") << 0 << "200" << 0;
    QTest::newRow("play, --final for this run")
        << play + QStringList{"--final", "000", "%DIR%/three.txt"} << QByteArray()
        << QByteArray("U") << 0 << "000" << 0;
    QTest::newRow("play, Ctrl+C") << play + QStringList{"%DIR%/long.txt"} << QByteArray()
                                  << QByteArray("U") << int(SIGINT) << "200" << 130;
    QTest::newRow("play, a wrong answer") << play + QStringList{"%DIR%/three.txt"} << QByteArray()
                                          << QByteArray("x") << 0 << "200" << 6;
    QTest::newRow("session, the end of its input")
        << session << QByteArray("send 1\n") << QByteArray("U") << 0 << "200" << 0;
    QTest::newRow("play, SIGTERM") << play + QStringList{"%DIR%/long.txt"} << QByteArray()
                                   << QByteArray("U") << int(SIGTERM) << "200" << 143;
    QTest::newRow("play, no answer")
        << play + QStringList{"%DIR%/three.txt"} << QByteArray() << QByteArray() << 0 << "200" << 5;
    QTest::newRow("session, quit")
        << session << QByteArray("send 1\nquit\n") << QByteArray("U") << 0 << "200" << 0;
    QTest::newRow("session, SIGTERM")
        << session << QByteArray("send 1\n") << QByteArray("U") << int(SIGTERM) << "200" << 143;
    QTest::newRow("session, SIGHUP during a wait")
        << session << QByteArray("send 1\nwait 20000\n") << QByteArray("U") << int(SIGHUP) << "200"
        << 129;
    QTest::newRow("session, its input closed during a wait")
        << session << QByteArray("send 1\nwait 20000\n") << QByteArray("U") << 0 << "200" << 0;
    QTest::newRow("session, its input closed during a play")
        << session << QByteArray("play %DIR%/long.txt --step 100\n") << QByteArray("U") << 0
        << "200" << 0;
    QTest::newRow("send, no answer: the safe value after its own fault")
        << send + QStringList{"001"} << QByteArray() << QByteArray() << 0 << "200" << 5;
    QTest::newRow("send answered: its value stays")
        << send + QStringList{"001"} << QByteArray() << QByteArray("U") << 0 << "001" << 0;
}

void CliRunTest::safeValueOnEachEnd() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, answer);
    QFETCH(int, signalNumber);
    QFETCH(QString, lastFrame);
    QFETCH(int, exitCode);
    useProfile("[securite]\nrepli=200\n");
    board_->setAnswer(answer);
    QProcess* process = start(arguments);
    process->write(input.replace("%DIR%", QFile::encodeName(dir_->path())));
    if (signalNumber == 0) {
        if (input.contains("wait") || input.contains("play"))
            QVERIFY(board_->waitForFrames(1, 5000)); // the command under way
        process->closeWriteChannel();
    } else {
        QVERIFY(board_->waitForFrames(1, 5000));
        QTest::qWait(100);
        ::kill(pid_t(process->processId()), signalNumber);
    }
    // Well before the 20 s wait would have ended.
    const Finished finished = finish(process, 10000);
    QCOMPARE(finished.exitCode, exitCode);
    QTRY_VERIFY_WITH_TIMEOUT(framesAtBoard().size() >= 2 || lastFrame == u"001", 2000);
    QTest::qWait(50); // nothing after it
    QCOMPARE(framesAtBoard().last(), lastFrame);
}

void CliRunTest::sessionInputClosedMidCommand_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("command"); // under way when the input closes
    QTest::addColumn<QStringList>("frames"); // at the board after the start, the end included
    QTest::addColumn<QString>("err");

    const QStringList withFinal = {"--final", "000"};
    QTest::newRow("wait, --final")
        << withFinal << QByteArray("wait 86400000\n") << QStringList{"001", "000"}
        << "ondavel-cli : « wait » arrêté par la fin de l'entrée\n";
    QTest::newRow("play, --final") << withFinal << QByteArray("play %DIR%/long.txt --step 2000\n")
                                   << QStringList{"001", hexOf(longSequence()).front(), "000"}
                                   << "ondavel-cli : « play » arrêté par la fin de l'entrée\n";
    QTest::newRow("wait, the profile's safe value")
        << QStringList{"--profile", "%DIR%/p.ini"} << QByteArray("wait 86400000\n")
        << QStringList{"001", "200"} << "ondavel-cli : « wait » arrêté par la fin de l'entrée\n";
    QTest::newRow("wait, neither: nothing changes")
        << QStringList() << QByteArray("wait 86400000\n") << QStringList{"001"}
        << "ondavel-cli : « wait » arrêté par la fin de l'entrée\n";
}

// The client of a session goes away (killed, or its pipe closed) in the middle of a long
// command: the session stops it at once and leaves the board on its end value; no answer
// line, since nobody reads one.
void CliRunTest::sessionInputClosedMidCommand() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, command);
    QFETCH(QStringList, frames);
    QFETCH(QString, err);
    useProfile("[securite]\nrepli=200\n");
    QProcess* process = start(QStringList{"session", "-p", "%PORT%"} + options);
    process->write("send 1\n");
    QVERIFY(QTest::qWaitFor([&] { return process->canReadLine(); }, 5000));
    process->write(command.replace("%DIR%", QFile::encodeName(dir_->path())));
    QVERIFY(board_->waitForFrames(frames.size() == 3 ? 2 : 1, 5000));
    QTest::qWait(200); // the command under way
    const int before = board_->frameCount();
    process->closeWriteChannel();
    const auto closedAt = VirtualBoard::Clock::now();
    const Finished finished = finish(process, 10000);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.out, QStringLiteral("ok 001\n"));
    QCOMPARE(finished.err, err);
    QCOMPARE(framesAtBoard(), frames);
    if (board_->frameCount() > before) {
        // Within 100 ms as a rule; the bound leaves room for a loaded machine.
        const auto latency = board_->frameTime(board_->frameCount() - 1) - closedAt;
        QVERIFY2(latency < std::chrono::milliseconds(1000),
                 qPrintable(
                     QString::number(std::chrono::duration<double, std::milli>(latency).count())));
    }
}

void CliRunTest::deadTimeHeldAtTheBoard_data() {
    QTest::addColumn<int>("lateMs"); // the off-frame reaches the board this late
    QTest::newRow("on time") << 0;
    QTest::newRow("a slow adapter, 40 ms late") << 40;
    QTest::newRow("150 ms late, longer than the dead time itself") << 150;
}

// The dead time between a group's off-frame and its on-frame, measured at the board, when the
// line delivers the off-frame late: counted from the board's answer, it can only grow.
void CliRunTest::deadTimeHeldAtTheBoard() {
    QFETCH(int, lateMs);
    board_->answerAheadOfOrdinaryWork();
    useProfile("[groupes]\nmoteur=1,2\n[securite]\ntemps_mort=80\n");
    board_->delayFrame(0, std::chrono::milliseconds(lateMs));
    const Finished finished = run({"send", "-p", "%PORT%", "--no-realtime", "--answer-timeout",
                                   "400", "--profile", "%DIR%/p.ini", "002"});
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(framesAtBoard(), (QStringList{"000", "002"}));
    const auto gap = board_->frameTime(1) - board_->frameTime(0);
    QVERIFY2(gap >= std::chrono::milliseconds(80),
             qPrintable(QString::number(std::chrono::duration<double, std::milli>(gap).count())));
}

// A signal while send waits to end a pulse: the output goes off at once, not left on.
void CliRunTest::pulseCutShortBySignal() {
    useProfile("[securite]\nduree_max_3=20000\n");
    QProcess* process = start({"send", "-p", "%PORT%", "--profile", "%DIR%/p.ini", "004"});
    QVERIFY(board_->waitForFrames(1, 5000));
    QTest::qWait(100);
    ::kill(pid_t(process->processId()), SIGINT);
    const Finished finished = finish(process, 5000);
    QCOMPARE(finished.exitCode, 130);
    QVERIFY(board_->waitForFrames(2, 2000));
    QCOMPARE(framesAtBoard(), (QStringList{"004", "000"}));
    QVERIFY2(finished.err.contains("interrompu par SIGINT"), qPrintable(finished.err));
}

QTEST_GUILESS_MAIN(CliRunTest)
#include "tst_cli_run.moc"
