// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-cli through a daemon that holds the port: the built program against a stand-in owner
// of the test's own, which says the port it holds and serves its socket as a daemon does, either
// answering each command as the test tells it or passing it to a real session on the virtual
// board.
#include "StepsOfValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "cli/PortOwners.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace {

// The default exit code of -1 is what finish() hands back for a process that timed out or was
// killed by a signal, so such a run cannot match an expected exit code, which is 0 or more in
// every test here.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// What a daemon's socket does, as far as ondavel-cli can see: every command line taken, and one
// reply line for each, from the test's answer or from a session it passes them to.
class StandInOwner : public QObject {
public:
    // The reply that closes the connection instead; the one held until a `stop` comes on another
    // connection, as a play runs until stopped.
    static constexpr const char* Close = "<close>";
    static constexpr const char* Hold = "<hold>";

    // Builds the pair of files that makes an owner visible: with the id "banc", banc.sock is the
    // socket to connect to and banc.port holds the path of the port it claims. The socket listens
    // before the .port file is written, so whoever finds that file also finds a socket that takes
    // connections.
    StandInOwner(const QString& folder, const QString& id, const QString& port) {
        QDir().mkpath(folder);
        const QString socketPath = folder + u'/' + id + QStringLiteral(".sock");
        // On Unix a socket file left under this name would make listen() fail, so it is removed
        // first.
        QLocalServer::removeServer(socketPath);
        QVERIFY(server_.listen(socketPath));
        writeFile(folder + u'/' + id + QStringLiteral(".port"), port.toUtf8() + '\n');
        connect(&server_, &QLocalServer::newConnection, this, &StandInOwner::accept);
    }

    // Asked once for each command while no session is attached. The text is returned without its
    // line feed, which take() adds. Close and Hold are acted on instead of being sent.
    std::function<QByteArray(const QByteArray& command)> answer = [](const QByteArray&) {
        return QByteArray("ok");
    };
    // Every command line taken, from every connection, in order.
    QList<QByteArray> received;
    // Connections closed by their client while a reply was held.
    int heldAndClosed = 0;

    // Each command to a session of ondavel-cli on the board, its reply back.
    void relayTo(QProcess* session) {
        // Once this is set, take() passes every command to the session and consults neither
        // `answer` nor its special replies.
        session_ = session;
        // With this object as context, the connection ends when the owner is destroyed, even if
        // the session's process is still there.
        connect(session, &QProcess::readyReadStandardOutput, this, [this] {
            // Replies are matched to clients by order alone: the session answers commands one
            // after another, so the oldest entry in awaiting_ belongs to the next full line. A
            // line that has arrived only in part waits for the next readyRead.
            while (session_->canReadLine() && !awaiting_.empty()) {
                QLocalSocket* socket = awaiting_.front();
                awaiting_.pop_front();
                const QByteArray line = session_->readLine();
                // A null entry stands for a client that left before its reply. The line has been
                // read all the same, so the replies after it still go to the right sockets.
                if (socket)
                    socket->write(line);
            }
        });
    }

private:
    // One newConnection signal may stand for several clients, so the queue is emptied until
    // nextPendingConnection() gives null.
    void accept() {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { take(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                // A client that goes while its reply is held is counted here. A reply released by
                // `stop` has already cleared held_, so that client's later disconnection adds
                // nothing.
                if (held_ == socket) {
                    ++heldAndClosed;
                    held_ = nullptr;
                }
                // The entries are set to null rather than removed, because the session will still
                // answer those commands. With an entry gone, the reply to the departed client
                // would go to the next one waiting, and each later reply would be one place off.
                std::replace(awaiting_.begin(), awaiting_.end(), socket,
                             static_cast<QLocalSocket*>(nullptr));
                // The socket is still emitting its own signal here, so its deletion is left to the
                // event loop.
                socket->deleteLater();
            });
        }
    }

    // Takes the whole lines of one connection, in order. A command still without its line feed
    // stays in the socket's buffer until more arrives. The line feed is cut off, so "send 155\n"
    // is recorded in `received` as "send 155".
    void take(QLocalSocket* socket) {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine().chopped(1);
            received << line;
            if (session_) {
                // The socket is queued in the same step as its command is written, which keeps
                // awaiting_ in the order in which the session sees the commands, even with several
                // clients at once.
                awaiting_.push_back(socket);
                session_->write(line + '\n');
                continue;
            }
            // A `stop` leads to two replies: "ok" to the connection whose play was held, which
            // ends that play for its client, and then the usual answer to the connection that sent
            // the `stop`.
            if (line == "stop" && held_) {
                held_->write("ok\n");
                held_ = nullptr;
            }
            const QByteArray reply = answer(line);
            // The client gets no reply line, only the end of its connection. Returning leaves any
            // further lines from this socket unread and unrecorded.
            if (reply == Close) {
                socket->disconnectFromServer();
                return;
            }
            // There is a single place for a held connection, so a test can hold one reply at a
            // time.
            if (reply == Hold)
                held_ = socket;
            else
                socket->write(reply + '\n');
        }
    }

    QLocalServer server_;
    QProcess* session_ = nullptr;
    // One entry for each command given to the session and not yet answered, oldest first. The same
    // socket appears several times if it sent several commands.
    std::deque<QLocalSocket*> awaiting_;
    QLocalSocket* held_ = nullptr;
};

// What a daemon that died leaves: its files, and a socket nobody listens on.
void leaveStaleSocket(const QString& folder, const QString& id, const QString& port) {
    QDir().mkpath(folder);
    writeFile(folder + u'/' + id + QStringLiteral(".port"), port.toUtf8() + '\n');
    const QByteArray socketPath = QFile::encodeName(folder + u'/' + id + QStringLiteral(".sock"));
    // The socket is bound but never put to listen. Binding creates the file, and closing the
    // descriptor does not remove it, so a later connection finds the file and is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed as a whole, so the path copied in below without a terminator is followed by a null
    // byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

class CliViaTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function and, for a test with data,
    // around each row. Every row therefore starts with a fresh board, folder and owner, and with
    // nothing in `received`.
    void init();
    void cleanup();

    void ownersReadFromTheirFolders();
    void throughTheOwner_data();
    void throughTheOwner();
    void optionsTheDoorCannotCarry_data();
    void optionsTheDoorCannotCarry();
    void daemonChosenById_data();
    void daemonChosenById();
    void staleSocketLeavesThePortItself();
    void interruptedPlayStopped();
    void sessionRelayed_data();
    void sessionRelayed();
    void sessionPlayCutShort_data();
    void sessionPlayCutShort();
    void toTheBoardThroughASession();
    void throughTheDaemon();

private:
    // The tree the started programs see as XDG_RUNTIME_DIR. They look for the user's daemons in
    // its "ondavel" subfolder, which folder() names.
    QString runtime() const { return dir_->filePath(QStringLiteral("runtime")); }
    QString folder() const { return runtime() + QStringLiteral("/ondavel"); }
    // Replaces %PORT% and %DIR% by the values of the current row. The _data functions run before
    // init(), when neither the board nor the folder exists yet, so their rows can only hold these
    // placeholders.
    QStringList expanded(QStringList arguments) const;
    QProcess* start(const QStringList& arguments, const QString& program = ONDAVEL_CLI);
    Finished finish(QProcess* process);
    // Runs a program from start to end with `input` as its whole standard input. By default that
    // is empty, so the program sees the end of input at once.
    Finished run(const QStringList& arguments, const QByteArray& input = {});
    // A real session on the board behind the stand-in, which then holds the port.
    QProcess* startSession();

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<StandInOwner> owner_;
    // Owns every process a test starts. The plain pointers given out by start() stay valid until
    // cleanup() clears this list.
    std::vector<std::unique_ptr<QProcess>> processes_;
};

void CliViaTest::init() {
    // The board and the folder come before the owner, which needs the board's port path and a
    // folder to put its socket in.
    board_ = std::make_unique<VirtualBoard>();
    dir_ = std::make_unique<QTemporaryDir>();
    writeFile(dir_->filePath("three.txt"), sequenceFileOf({0x001, 0x002, 0x200}));
    // The space in the name makes the path need escaping once it is written into a command line.
    writeFile(dir_->filePath("a b.txt"), sequenceFileOf({0x001}));
    writeFile(dir_->filePath("bad.txt"), "0000000000\r\n0000020000\r\n");
    // The owner that most tests go through: "banc", in the user's folder, claiming the board's
    // port.
    owner_ = std::make_unique<StandInOwner>(folder(), QStringLiteral("banc"), board_->portPath());
}

// Runs after a failed test too, so processes may still be alive. They go first, while the board
// and sockets they use still exist and before the owner that may point to one of them as its
// session. The folder goes last, since it holds the owner's files.
void CliViaTest::cleanup() {
    for (auto& process : processes_) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
    processes_.clear();
    owner_.reset();
    board_.reset();
    dir_.reset();
}

// Works on its own copy of the list. Expected messages pass through it as well, as a list of one
// string whose front() is taken back.
QStringList CliViaTest::expanded(QStringList arguments) const {
    for (QString& argument : arguments) {
        argument.replace("%PORT%", board_->portPath());
        argument.replace("%DIR%", dir_->path());
    }
    return arguments;
}

QProcess* CliViaTest::start(const QStringList& arguments, const QString& program) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An ONDAVEL_PORT set in the environment of whoever runs the tests must not reach the program,
    // which should see only the options of the test.
    environment.remove("ONDAVEL_PORT");
    environment.insert("XDG_RUNTIME_DIR", runtime());
    process->setProcessEnvironment(environment);
    process->start(program, expanded(arguments));
    if (!process->waitForStarted())
        qWarning("%s did not start", qPrintable(program));
    // The list takes ownership. It holds pointers, so the processes themselves do not move when it
    // grows, and earlier results of start() stay good.
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

// Waited for with the test's events going on: the stand-in answers from them.
Finished CliViaTest::finish(QProcess* process) {
    // An upper bound of 30 seconds, so a program that hangs fails its test instead of blocking the
    // run. It is left running here, and cleanup() kills it.
    const QDeadlineTimer deadline(30'000);
    while (process->state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(5);
    Finished finished;
    // Both failures return the untouched defaults: exit code -1 and no text. Output is read only
    // from a process that ended by itself.
    if (process->state() != QProcess::NotRunning || process->exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process->exitCode();
    finished.out = QString::fromUtf8(process->readAllStandardOutput());
    finished.err = QString::fromUtf8(process->readAllStandardError());
    return finished;
}

Finished CliViaTest::run(const QStringList& arguments, const QByteArray& input) {
    QProcess* process = start(arguments);
    process->write(input);
    // QProcess closes the channel only after the pending input has been written, so nothing of
    // `input` is lost.
    process->closeWriteChannel();
    return finish(process);
}

QProcess* CliViaTest::startSession() {
    QProcess* session = start({"session", "-p", "%PORT%", "--direct"});
    // relayTo() reads with canReadLine() and readLine(), which work on the current read channel,
    // so that has to be standard output.
    session->setReadChannel(QProcess::StandardOutput);
    owner_->relayTo(session);
    return session;
}

// The user's folder first: an id there hides the same id in the system's; a stale socket is no
// owner; a port is matched through the links that lead to its device.
void CliViaTest::ownersReadFromTheirFolders() {
    const QString system = dir_->filePath("system");
    // "mort" claims the same device as "cave" below. If a dead socket counted, looking up
    // /dev/null could find "mort" instead.
    leaveStaleSocket(folder(), "mort", "/dev/null");
    // Has the id of the owner made by init(), but in the system's folder and with another port, so
    // that hiding it can be seen: nobody may then hold /dev/zero.
    StandInOwner hidden(system, "banc", "/dev/zero");
    const QString link = dir_->filePath("carte");
    QVERIFY(QFile::link("/dev/null", link));
    StandInOwner cave(system, "cave", link);

    // The order of the folders is their precedence.
    const PortOwners owners({folder(), system});
    QStringList live;
    for (const PortOwner& owner : owners.live())
        live << owner.id + u' ' + owner.port + u' ' + owner.socketPath;
    // The port is listed as its file gives it: "cave" shows the link, not /dev/null. Links are
    // followed only when a port is looked up.
    QCOMPARE(live, QStringList({"banc " + board_->portPath() + " " + folder() + "/banc.sock",
                                "cave " + link + " " + system + "/cave.sock"}));
    // Without a match, the empty PortOwner gives an empty id, so the comparison fails and shows
    // it, with no access to an empty optional.
    QCOMPARE(owners.holding("/dev/null").value_or(PortOwner{}).id, QString("cave"));
    QCOMPARE(owners.holding(board_->portPath()).value_or(PortOwner{}).id, QString("banc"));
    QVERIFY(!owners.holding("/dev/zero"));
    QVERIFY(!owners.withId("mort"));
    QVERIFY(owners.withId("cave"));
}

void CliViaTest::throughTheOwner_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply"); // to every command
    QTest::addColumn<QList<QByteArray>>("received");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString lost = "le port /dev/pts/77 a été perdu à la valeur 155 : vérifiez le câble ou "
                         "l'adaptateur USB et l'alimentation de la carte";
    QTest::newRow("send") << QStringList{"send", "-p", "%PORT%", "155"} << QByteArray("ok 155")
                          << QList<QByteArray>{"send 155"} << 0 << ""
                          << "";
    // Values are written as three hexadecimal digits whatever form they were given in: 1 becomes
    // 001, and the ten binary digits 1000000000 become 200. The --hold duration appears in no
    // command, since the client does the waiting.
    QTest::newRow("send, two values held apart")
        << QStringList{"send", "-p", "%PORT%", "--hold", "20", "1", "1000000000"}
        << QByteArray("ok 001") << QList<QByteArray>{"send 001", "send 200"} << 0 << ""
        << "";
    // A command line is split at spaces, so a name is sent with its space and its apostrophe
    // escaped by backslashes. A channel number goes as it is.
    QTest::newRow("on and off, by number and by name")
        << QStringList{"send", "-p", "%PORT%", "--on", "3", "--off", "Pompe d'eau"}
        << QByteArray("ok 004") << QList<QByteArray>{"on 3", "off Pompe\\ d\\'eau"} << 0 << ""
        << "";
    // Only the value of the reply is printed: "ok 155" gives "155".
    QTest::newRow("state") << QStringList{"state", "-p", "%PORT%"} << QByteArray("ok 155")
                           << QList<QByteArray>{"state"} << 0 << "155\n"
                           << "";
    // An unknown state is a valid answer, printed as it is with exit code 0.
    QTest::newRow("state unknown") << QStringList{"state", "-p", "%PORT%"} << QByteArray("inconnu")
                                   << QList<QByteArray>{"state"} << 0 << "inconnu\n"
                                   << "";
    // The daemon opens the file itself, so it is sent a whole path, followed by the options.
    // cleanPath() leaves the placeholder as it is, and the test puts in the real folder later.
    QTest::newRow("play, the file by its whole path")
        << QStringList{"play", "-p", "%PORT%", "--step", "50", "--repeat", "2", "%DIR%/a b.txt"}
        << QByteArray("ok")
        << QList<QByteArray>{"play " + QFile::encodeName(QDir::cleanPath("%DIR%")) +
                             "/a\\ b.txt --step 50 --repeat 2"}
        << 0 << ""
        << "";
    // The file is checked before a command is sent: `received` stays empty, and the "ok" of this
    // row is never asked for.
    QTest::newRow("play of a file refused here, as on the port")
        << QStringList{"play", "-p", "%PORT%", "%DIR%/bad.txt"} << QByteArray("ok")
        << QList<QByteArray>{} << 3 << ""
        << "ondavel-cli : %DIR%/bad.txt : ligne 2, colonne 6 : « 2 » n'est ni 0 ni 1 (Erreur "
           "28)\n";
    // A reply "erreur N text" is taken apart: N becomes the exit code, and the text goes to
    // standard error after the program's name.
    QTest::newRow("refused: 2") << QStringList{"send", "-p", "%PORT%", "155"}
                                << QByteArray("erreur 2 une séquence joue déjà (lancée par MQTT)")
                                << QList<QByteArray>{"send 155"} << 2 << ""
                                << "ondavel-cli : une séquence joue déjà (lancée par MQTT)\n";
    QTest::newRow("no answer: 5") << QStringList{"send", "-p", "%PORT%", "155"}
                                  << QByteArray("erreur 5 la carte n'a pas répondu")
                                  << QList<QByteArray>{"send 155"} << 5 << ""
                                  << "ondavel-cli : la carte n'a pas répondu\n";
    QTest::newRow("wrong answer: 6")
        << QStringList{"state", "-p", "%PORT%"} << QByteArray("erreur 6 la carte a répondu 0x41")
        << QList<QByteArray>{"state"} << 6 << ""
        << "ondavel-cli : la carte a répondu 0x41\n";
    // The daemon's text tells what to check, and the client adds the advice to run the command
    // again after it.
    QTest::newRow("port lost: 7, to be mended first")
        << QStringList{"send", "-p", "%PORT%", "155"} << ("erreur 7 " + lost.toUtf8())
        << QList<QByteArray>{"send 155"} << 7 << ""
        << "ondavel-cli : " + lost + ", puis relancez\n";
    // No reply arrives, so the client words the message itself, naming the daemon, the port and
    // the command under way. The exit code is the one for a lost port.
    QTest::newRow("the daemon gone mid-command: 7")
        << QStringList{"send", "-p", "%PORT%", "155"} << QByteArray(StandInOwner::Close)
        << QList<QByteArray>{"send 155"} << 7 << ""
        << "ondavel-cli : la connexion au démon « banc », qui tient le port %PORT%, a été perdue "
           "pendant « send 155 » : vérifiez qu'il tourne toujours, puis relancez\n";
    // A line that is no session reply is reported with code 6, as a wrong answer from the board
    // is, and is quoted in the message.
    QTest::newRow("a reply of no session")
        << QStringList{"send", "-p", "%PORT%", "155"} << QByteArray("bonjour")
        << QList<QByteArray>{"send 155"} << 6 << ""
        << "ondavel-cli : le démon « banc » a répondu « bonjour » "
           "à « send 155 », ce qui n'est pas une réponse de "
           "session : vérifiez qu'il est de la même version\n";
}

void CliViaTest::throughTheOwner() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(QList<QByteArray>, received);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    owner_->answer = [&](const QByteArray&) { return reply; };
    // The commands are bytes, not QString, so expanded() does not apply. The folder is put in with
    // the file name encoding that the client's path is expected in.
    for (QByteArray& line : received)
        line.replace("%DIR%", QFile::encodeName(dir_->path()));

    const Finished finished = run(arguments);
    // A failed comparison ends the function, so with the error text first, a failure shows the
    // program's own explanation.
    QCOMPARE(finished.err, expanded({err}).front());
    QCOMPARE(finished.out, out);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(owner_->received, received);
    // No frame reached the board, so the command did not go round the owner to the port.
    QCOMPARE(board_->frameCount(), 0);
}

void CliViaTest::optionsTheDoorCannotCarry_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");

    // %1 takes the option and %2 the reason. QString::arg() replaces only a percent sign followed
    // by digits, so %PORT% is still there for expanded().
    const QString lead =
        "ondavel-cli : %1 ne passe pas par le démon « banc », qui tient le port "
        "%PORT% (%2) : retirez-le, ou arrêtez le démon et relancez avec --direct\n";
    const QString own = "il garde ses propres réglages de ligne et son profil";
    const QString session = "sa session ne le prend pas";
    QTest::newRow("a line setting")
        << QStringList{"send", "-p", "%PORT%", "--baud", "19200", "1"} << lead.arg("--baud", own);
    QTest::newRow("a profile") << QStringList{"send", "-p", "%PORT%", "--profile", "p.ini", "1"}
                               << lead.arg("--profile", own);
    QTest::newRow("a loop") << QStringList{"play", "-p", "%PORT%", "--loop", "%DIR%/three.txt"}
                            << lead.arg("--loop", session);
    QTest::newRow("a record") << QStringList{"play",     "-p",    "%PORT%",
                                             "--record", "r.vcd", "%DIR%/three.txt"}
                              << lead.arg("--record", session);
    QTest::newRow("a session's final value")
        << QStringList{"session", "-p", "%PORT%", "--final", "000"} << lead.arg("--final", session);
    // The daemon opens the file by its path and has no access to the client's standard input, so
    // "-" is refused with a message of its own.
    QTest::newRow("a sequence on standard input")
        << QStringList{"play", "-p", "%PORT%", "-"}
        << "ondavel-cli : le démon « banc », qui tient le port %PORT%, lit lui-même le fichier de "
           "séquence : donnez le chemin d'un fichier plutôt que l'entrée standard\n";
}

void CliViaTest::optionsTheDoorCannotCarry() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);

    const Finished finished = run(arguments);
    QCOMPARE(finished.err, expanded({err}).front());
    QCOMPARE(finished.exitCode, 2);
    // Nothing was received: the refusal comes before the first command, so no part of the request
    // is carried out without its option.
    QCOMPARE(owner_->received, QList<QByteArray>{});
}

void CliViaTest::daemonChosenById_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // No port is given here: the id alone leads to the owner's socket.
    QTest::newRow("by id, its port said by it")
        << QStringList{"state", "--via", "banc"} << 0 << "155\n"
        << "";
    QTest::newRow("by id and its port")
        << QStringList{"state", "--via", "banc", "-p", "%PORT%"} << 0 << "155\n"
        << "";
    // The message lists the two folders searched, the user's and the system's. Its %RUNTIME% is
    // replaced in the test itself, since expanded() does not know it.
    QTest::newRow("an id no daemon has")
        << QStringList{"send", "--via", "atelier", "155"} << 4 << ""
        << "ondavel-cli : aucun démon « atelier » ne répond ici (%RUNTIME%/ondavel, "
           "/run/ondavel) : « ondavel-cli ports » dit les ports que tiennent les démons\n";
    // An id and a port that disagree are refused, rather than one of them winning.
    QTest::newRow("a daemon of another port")
        << QStringList{"send", "--via", "banc", "-p", "%DIR%/autre-port", "155"} << 2 << ""
        << "ondavel-cli : le démon « banc » tient le port %PORT%, pas %DIR%/autre-port : donnez "
           "l'un "
           "ou l'autre\n";
    QTest::newRow("both ways at once")
        << QStringList{"send", "--via", "banc", "--direct", "155"} << 2 << ""
        << "ondavel-cli : --via et --direct s'excluent : par un "
           "démon ou par le port lui-même, choisissez\n";
    // A line of `ports` is separated by tabs, with the port first and the id of the daemon that
    // holds it last. The columns in between are dashes for the virtual board.
    QTest::newRow("the ports held") << QStringList{"ports"} << 0 << "%PORT%\t-\t-\t-\t-\tbanc\n"
                                    << "";
}

void CliViaTest::daemonChosenById() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    owner_->answer = [](const QByteArray&) { return QByteArray("ok 155"); };

    const Finished finished = run(arguments);
    err.replace("%RUNTIME%", runtime());
    QCOMPARE(finished.err, expanded({err}).front());
    // Beside the system's own serial ports, if it has any.
    if (out.isEmpty())
        QCOMPARE(finished.out, out);
    else
        QVERIFY2(finished.out.contains(expanded({out}).front()), qPrintable(finished.out));
    QCOMPARE(finished.exitCode, exitCode);
}

// A daemon that died left its files: its socket refuses the connection, and the port is free.
void CliViaTest::staleSocketLeavesThePortItself() {
    // The live owner claims the same port and would take the command. Its socket goes with it,
    // while banc.port stays behind beside the files of "mort".
    owner_.reset();
    leaveStaleSocket(folder(), "mort", board_->portPath());

    const Finished finished = run({"send", "-p", "%PORT%", "155"});
    QCOMPARE(finished.err, QString());
    QCOMPARE(finished.exitCode, 0);
    // The value went straight to the board, as two bytes with the high one first: 155 is 01 55.
    QCOMPARE(board_->frames(), QList<QByteArray>{QByteArray::fromHex("0155")});
    QCOMPARE(run({"ports"}).out.contains(board_->portPath()), false);
}

// Ctrl+C stops the board's play from a connection of its own, then waits for the play's end.
void CliViaTest::interruptedPlayStopped() {
    // A play gets no reply until a `stop` arrives, and any other command gets "ok" at once.
    owner_->answer = [](const QByteArray& command) {
        return QByteArray(command.startsWith("play ") ? StandInOwner::Hold : "ok");
    };
    QProcess* process = start({"play", "-p", "%PORT%", "%DIR%/three.txt"});
    // The signal must not be sent before the play is under way. A command in `received` shows that
    // the client has connected and sent it.
    QTRY_COMPARE_WITH_TIMEOUT(owner_->received.size(), 1, 10'000);
    ::kill(pid_t(process->processId()), SIGINT);
    const Finished finished = finish(process);
    QCOMPARE(finished.err, QString("ondavel-cli : interrompu par SIGINT\n"));
    // 130 is the usual shell convention for a program ended by a signal: 128 plus 2, the number of
    // SIGINT.
    QCOMPARE(finished.exitCode, 130);
    QCOMPARE(owner_->received.last(), QByteArray("stop"));
}

void CliViaTest::sessionRelayed_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("received");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("exitCode");

    // Four lines go in and two commands come out: the comment and the blank line are dropped by
    // the client.
    QTest::newRow("plain, comments left here")
        << QStringList{} << QByteArray("# début\nsend 155\n\nstate\n")
        << QList<QByteArray>{"send 155", "state"} << "ok 155\nok 155\n"
        << 0;
    // The client sends `json` ahead of the input and keeps its reply to itself, so the output has
    // one line for one command.
    QTest::newRow("JSON asked first, its own reply kept here")
        << QStringList{"--json"} << QByteArray("send 155\n")
        << QList<QByteArray>{"json", "send 155"} << "{\"ok\": true, \"value\": \"155\"}\n"
        << 0;
    // What follows `quit` is never sent.
    QTest::newRow("quit ends it") << QStringList{} << QByteArray("quit\nsend 155\n")
                                  << QList<QByteArray>{"quit"} << "ok\n"
                                  << 0;
    // After an error 7 the session ends with that code, and the second command is not sent.
    QTest::newRow("a lost port ends it")
        << QStringList{} << QByteArray("send 7\nsend 155\n") << QList<QByteArray>{"send 7"}
        << "erreur 7 le port a été perdu\n"
        << 7;
    // The client makes up the missing reply itself, in the form of a session reply, so whoever
    // reads the output still gets one line for the command.
    QTest::newRow("the daemon gone mid-command")
        << QStringList{} << QByteArray("send 0\nsend 155\n") << QList<QByteArray>{"send 0"}
        << "erreur 7 la connexion au démon « banc », qui tient le port %PORT%, a été perdue "
           "pendant la commande : vérifiez qu'il tourne toujours\n"
        << 7;
}

void CliViaTest::sessionRelayed() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, received);
    QFETCH(QString, out);
    QFETCH(int, exitCode);
    const bool json = options.contains("--json");
    // A scripted owner: the value sent decides how the exchange goes, with 7 for a lost port and 0
    // for a closed connection.
    owner_->answer = [json](const QByteArray& command) -> QByteArray {
        if (command == "json")
            return R"({"ok": true})";
        if (command == "send 155")
            return json ? R"({"ok": true, "value": "155"})" : "ok 155";
        if (command == "state")
            return "ok 155";
        if (command == "send 7")
            return "erreur 7 le port a été perdu";
        if (command == "send 0")
            return StandInOwner::Close;
        return "ok";
    };
    const Finished finished = run(QStringList{"session", "-p", "%PORT%"} + options, input);
    // Holds for the failing rows too: a session reports errors of its commands on standard output,
    // among its replies.
    QCOMPARE(finished.err, QString());
    QCOMPARE(owner_->received, received);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(finished.out, expanded({out}).front());
}

void CliViaTest::sessionPlayCutShort_data() {
    QTest::addColumn<bool>("signal"); // SIGINT, or else the input closed
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("input closed: whoever sent the commands has gone")
        << false << ""
        << "ondavel-cli : « play » arrêté par la fin de l'entrée\n"
        << 0;
    // The interruption appears twice: as the reply to the command on standard output, and as the
    // program's own message on standard error.
    QTest::newRow("a signal") << true << "erreur 130 interrompu par SIGINT\n"
                              << "ondavel-cli : interrompu par SIGINT\n"
                              << 130;
}

// As on the port itself, the play is not run on; the daemon, its connection closed, stops it
// with its end value.
void CliViaTest::sessionPlayCutShort() {
    QFETCH(bool, signal);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);
    owner_->answer = [](const QByteArray& command) {
        return QByteArray(command.startsWith("play ") ? StandInOwner::Hold : "ok");
    };
    QProcess* process = start({"session", "-p", "%PORT%"});
    process->write("play " + QFile::encodeName(dir_->filePath("three.txt")) + "\n");
    // As in interruptedPlayStopped(), the play must have reached the owner before it is cut short.
    QTRY_COMPARE_WITH_TIMEOUT(owner_->received.size(), 1, 10'000);
    if (signal)
        ::kill(pid_t(process->processId()), SIGINT);
    else
        process->closeWriteChannel();
    const Finished finished = finish(process);
    QCOMPARE(finished.err, err);
    QCOMPARE(finished.out, out);
    QCOMPARE(finished.exitCode, exitCode);
    // The count rises only if the connection closes with its play still held. A `stop` would have
    // released it first, so this also shows that none was sent. It is waited for, as the
    // disconnection may be noticed after the process has ended.
    QTRY_COMPARE(owner_->heldAndClosed, 1);
}

// The whole way: ondavel-cli through the stand-in to a session of its own on the board, which
// holds the port; the port itself is then busy, and says who holds it.
void CliViaTest::toTheBoardThroughASession() {
    QProcess* session = startSession();
    QCOMPARE(run({"send", "-p", "%PORT%", "3FF"}).exitCode, 0);
    QCOMPARE(board_->frames(), QList<QByteArray>{QByteArray::fromHex("03FF")});
    QCOMPARE(run({"state", "-p", "%PORT%"}).out, QString("3FF\n"));
    const Finished played = run({"play", "-p", "%PORT%", "--step", "20", "%DIR%/three.txt"});
    QCOMPARE(played.err, QString());
    QCOMPARE(played.exitCode, 0);
    // One frame for the value sent earlier and three for the steps of the file. Asking for the
    // state sent none.
    QCOMPARE(board_->frameCount(), 4);
    const Finished relayed = run({"session", "-p", "%PORT%"}, "send 155\nstate\n");
    QCOMPARE(relayed.out, QString("ok 155\nok 155\n"));

    // Goes past the owner to the port, which the session has open, so it is found busy.
    const Finished direct = run({"send", "-p", "%PORT%", "--direct", "155"});
    QCOMPARE(direct.exitCode, 4);
    // Only the start and the end of the message are compared, and what may stand between them is
    // left open.
    QVERIFY2(direct.err.startsWith(expanded({"ondavel-cli : le port %PORT% est occupé par un "
                                             "autre programme : fermez-le"})
                                       .front()),
             qPrintable(direct.err));
    QVERIFY2(direct.err.endsWith(" ; c'est le démon « banc » : sans --direct, ondavel-cli passe "
                                 "par lui (ou par --via banc)\n"),
             qPrintable(direct.err));
    // The end of its input ends the session normally.
    session->closeWriteChannel();
    QCOMPARE(finish(session).exitCode, 0);
}

// The real owner: ondavel-mqtt without a broker, its socket in the test's runtime folder. A
// value through it reaches the board; a second play, from anyone, is refused naming who plays;
// Ctrl+C on the first stops it with the daemon's end value.
void CliViaTest::throughTheDaemon() {
    // The daemon started below must be the only one that claims the board's port.
    owner_.reset();
    // Ten steps of 300 ms last three seconds, which leaves time to try a second play and to
    // interrupt the first.
    writeFile(dir_->filePath("long.txt"), sequenceFileOf({0x001, 0x002, 0x004, 0x008, 0x010, 0x020,
                                                          0x040, 0x080, 0x100, 0x200}));
    QProcess* daemon =
        start({"-p", "%PORT%", "--id", "atelier", "--no-mqtt", "--initial", "000"}, ONDAVEL_MQTT);
    // The daemon needs a moment to start. `ports` is run again and again until a line ends with
    // its id.
    QTRY_VERIFY_WITH_TIMEOUT(run({"ports"}).out.contains("\tatelier\n"), 10'000);

    const Finished sent = run({"send", "-p", "%PORT%", "155"});
    QCOMPARE(sent.err, QString());
    QCOMPARE(sent.exitCode, 0);
    // Only the last frame is compared, so whatever the daemon sent at its start does not matter.
    QCOMPARE(board_->frames().last(), QByteArray::fromHex("0155"));
    QCOMPARE(run({"state", "--via", "atelier"}).out, QString("155\n"));

    QProcess* first = start({"play", "-p", "%PORT%", "--step", "300", "%DIR%/long.txt"});
    // The first step is on the board, so the play really runs before the second one is tried. It
    // stays the last frame for only 300 ms, and the check has to fall within that time.
    QTRY_VERIFY_WITH_TIMEOUT(board_->frames().last() == QByteArray::fromHex("0001"), 10'000);
    const Finished second = run({"play", "-p", "%PORT%", "%DIR%/three.txt"});
    // The refusal names the program that started the play and its process id, which must be that
    // of `first`.
    QCOMPARE(second.err, QString("ondavel-cli : une séquence joue déjà (lancée par ondavel-cli, "
                                 "pid %1)\n")
                             .arg(first->processId()));
    QCOMPARE(second.exitCode, 2);

    ::kill(pid_t(first->processId()), SIGINT);
    const Finished stopped = finish(first);
    QCOMPARE(stopped.err, QString("ondavel-cli : interrompu par SIGINT\n"));
    QCOMPARE(stopped.exitCode, 130);
    ::kill(pid_t(daemon->processId()), SIGTERM);
    QCOMPARE(finish(daemon).exitCode, 0);
}

// Runs the tests with a QCoreApplication, so there is an event loop for sockets and processes
// without any display.
QTEST_GUILESS_MAIN(CliViaTest)
#include "tst_cli_via.moc"
