// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The daemon's local door, end to end: the built ondavel-mqtt on a virtual board, its socket
// spoken to as clients would, with and without a broker.
#include "MqttBroker.h"
#include "MqttDaemon.h"
#include "MqttProbe.h"
#include "StepsOfValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "core/ChannelStates.h"
#include "mqtt/PeerAccess.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

namespace {

// One client of the door, line by line.
class Client {
public:
    explicit Client(const QString& path) { socket_.connectToServer(path); }
    bool connected() { return socket_.waitForConnected(5000); }
    void write(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.flush();
    }
    // The next answer line; empty when none came in time.
    QByteArray next(int timeoutMs = 5000) {
        if (!QTest::qWaitFor([&] { return socket_.canReadLine(); }, timeoutMs))
            return {};
        return socket_.readLine().trimmed();
    }
    QByteArray ask(const QByteArray& line) {
        write(line + '\n');
        return next();
    }
    bool hasAnswer() const { return socket_.canReadLine(); }

private:
    QLocalSocket socket_;
};

QString testProgram() {
    return QStringLiteral("%1, pid %2")
        .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15))
        .arg(QCoreApplication::applicationPid());
}

} // namespace

class LocalDoorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void accessByCredentials_data();
    void accessByCredentials();
    void doorAndPortFileComeAndGo();
    void onePlayForTwoClients();
    void clientKilledMidPlay();
    void overlongLineAnsweredShort();
    void peerOutsideTheGroupRefused();
    void mqttStatesFollowTheSocket();

private:
    std::unique_ptr<MqttDaemon> startDaemon(const QStringList& more = {});
    QString socketPath() const { return runtime_->path() + QStringLiteral("/ondavel/door.sock"); }
    QStringList framesAtBoard() const;

    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<VirtualBoard> board_;
};

QStringList LocalDoorTest::framesAtBoard() const {
    QStringList values;
    for (const QByteArray& frame : board_->frames())
        values << outputValueText(OutputValue((uchar(frame[0]) << 8) | uchar(frame[1])));
    return values;
}

void LocalDoorTest::init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    // As /run is: others may pass, the socket's own mode and the credentials decide.
    QFile::setPermissions(runtime_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
    board_ = std::make_unique<VirtualBoard>();
    writeFile(runtime_->filePath("p.ini"), "[securite]\nrepli=200\n");
    writeFile(runtime_->filePath("long.txt"),
              sequenceFileOf({0x001, 0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x080}));
}

void LocalDoorTest::cleanup() {
    board_.reset();
    runtime_.reset();
}

std::unique_ptr<MqttDaemon> LocalDoorTest::startDaemon(const QStringList& more) {
    const QStringList arguments =
        QStringList{"-p",   board_->portPath(), "--id",
                    "door", "--profile",        runtime_->filePath("p.ini")} +
        (more.contains("--broker") ? more : QStringList{"--no-mqtt"} + more);
    auto daemon =
        std::make_unique<MqttDaemon>(QStringLiteral(ONDAVEL_MQTT), arguments, runtime_->path());
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(socketPath()) || !daemon->isRunning(); },
                         10000))
        qWarning() << daemon->log();
    return daemon;
}

void LocalDoorTest::accessByCredentials_data() {
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<QList<uint>>("groups");
    QTest::addColumn<bool>("groupExists");
    QTest::addColumn<bool>("allowed");

    // The daemon runs as 1000; the serial ports' group is 20.
    QTest::newRow("the daemon's own user") << 1000u << 1000u << QList<uint>{} << true << true;
    QTest::newRow("root") << 0u << 0u << QList<uint>{} << true << true;
    QTest::newRow("the group as its primary one") << 1001u << 20u << QList<uint>{} << true << true;
    QTest::newRow("the group among its others")
        << 1001u << 1001u << QList<uint>{4, 20, 27} << true << true;
    QTest::newRow("another user outside it")
        << 1001u << 1001u << QList<uint>{4, 27} << true << false;
    QTest::newRow("no such group here: the user and root alone")
        << 1001u << 20u << QList<uint>{20} << false << false;
}

void LocalDoorTest::accessByCredentials() {
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(QList<uint>, groups);
    QFETCH(bool, groupExists);
    QFETCH(bool, allowed);
    PeerCredentials peer{4242, uid, gid, {}};
    for (const uint group : groups)
        peer.groups.push_back(group);
    QCOMPARE(peerMayConnect(peer, 1000, groupExists ? std::optional<gid_t>(20) : std::nullopt),
             allowed);
}

// The socket and the port file the clients find the daemon by, there while it runs.
void LocalDoorTest::doorAndPortFileComeAndGo() {
    auto daemon = startDaemon();
    const QString portFile = runtime_->path() + QStringLiteral("/ondavel/door.port");
    QVERIFY2(QFileInfo::exists(socketPath()), daemon->log());
    QCOMPARE(readAll(portFile), QFileInfo(board_->portPath()).canonicalFilePath().toUtf8() + '\n');
    QCOMPARE(QFileInfo(socketPath()).permissions() & 0x0077,
             QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    // A second daemon under that id finds the door taken.
    MqttDaemon second(QStringLiteral(ONDAVEL_MQTT),
                      {"-p", board_->portPath(), "--id", "door", "--no-mqtt"}, runtime_->path());
    QVERIFY(second.waitForEnd(10000));
    QCOMPARE(second.exitCode(), 2);
    QVERIFY(QFileInfo::exists(socketPath()));
    QCOMPARE(daemon->terminate(), 0);
    QVERIFY(!QFileInfo::exists(socketPath()));
    QVERIFY(!QFileInfo::exists(portFile));
}

// One play at a time for the board: another client's play and values are refused naming who
// plays, and its stop ends that play.
void LocalDoorTest::onePlayForTwoClients() {
    auto daemon = startDaemon();
    Client first(socketPath());
    Client second(socketPath());
    QVERIFY2(first.connected() && second.connected(), daemon->log());
    QCOMPARE(first.ask("send 1"), QByteArray("ok 001"));
    QCOMPARE(second.ask("state"), QByteArray("ok 001"));
    QCOMPARE(second.ask("on 2"), QByteArray("ok 003"));

    first.write("play " + runtime_->filePath("long.txt").toUtf8() + " --step 300 --repeat 5\n");
    QVERIFY(board_->waitForFrames(4, 5000));
    const QString who = testProgram();
    QCOMPARE(second.ask("play " + runtime_->filePath("long.txt").toUtf8()),
             QStringLiteral("erreur 2 une séquence joue déjà (lancée par %1)").arg(who).toUtf8());
    QCOMPARE(second.ask("send 0"),
             QStringLiteral("erreur 2 une séquence joue (lancée par %1) : arrêtez-la d'abord "
                            "(stop)")
                 .arg(who)
                 .toUtf8());
    QVERIFY(!first.hasAnswer());
    QCOMPARE(second.ask("stop"), QByteArray("ok"));
    QCOMPARE(first.next(), QByteArray("erreur 2 séquence arrêtée avant sa fin"));
    // The play's end value, the profile's safe value.
    QTRY_COMPARE_WITH_TIMEOUT(framesAtBoard().last(), QStringLiteral("200"), 5000);
    QCOMPARE(first.ask("send 2"), QByteArray("ok 002"));
}

// A client killed during its play: the play stops at once and the board gets its end value.
void LocalDoorTest::clientKilledMidPlay() {
    auto daemon = startDaemon();
    QProcess client;
    client.start(QStringLiteral("socat"), {"-", "UNIX-CONNECT:" + socketPath()});
    QVERIFY(client.waitForStarted(5000));
    client.write("play " + runtime_->filePath("long.txt").toUtf8() + " --step 2000\n");
    QVERIFY2(board_->waitForFrames(1, 5000), daemon->log());
    QTest::qWait(200);
    ::kill(pid_t(client.processId()), SIGKILL);
    client.waitForFinished(5000);
    // Well before the second step would have gone out.
    QTRY_COMPARE_WITH_TIMEOUT(framesAtBoard(), (QStringList{"001", "200"}), 1500);
    QTest::qWait(100);
    QCOMPARE(framesAtBoard().size(), 2);
}

// A line of 10 MB is refused by a short answer, not echoed; the client is answered after it.
void LocalDoorTest::overlongLineAnsweredShort() {
    auto daemon = startDaemon();
    Client client(socketPath());
    QVERIFY(client.connected());
    client.write("send " + QByteArray(10 << 20, '1') + "\nsend 1\n");
    QCOMPARE(client.next(20000), QByteArray("erreur 2 ligne trop longue (plus de 4096 octets)"));
    QCOMPARE(client.next(), QByteArray("ok 001"));
    QVERIFY(daemon->isRunning());
}

// A user neither the daemon's nor in the serial ports' group is refused, even when the socket's
// mode would let it in.
void LocalDoorTest::peerOutsideTheGroupRefused() {
    if (::geteuid() != 0)
        QSKIP("needs root to connect as another user");
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    const uid_t nobodyUid = nobody->pw_uid;
    const gid_t nobodyGid = nobody->pw_gid;
    auto daemon = startDaemon();
    QVERIFY(QFileInfo::exists(socketPath()));
    ::chmod(QFile::encodeName(socketPath()).constData(), 0666);

    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls here: a copy of a threaded process.
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGid) != 0 || ::setuid(nobodyUid) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(4);
        char bytes[512];
        ssize_t total = 0;
        for (ssize_t got = 1; got > 0 && total < ssize_t(sizeof bytes);) {
            got = ::read(fd, bytes + total, sizeof bytes - size_t(total));
            total += got > 0 ? got : 0;
        }
        if (::write(pipeFds[1], bytes, size_t(total)) != total)
            ::_exit(5);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray said;
    char bytes[512];
    for (ssize_t got = 1; got > 0;) {
        got = ::read(pipeFds[0], bytes, sizeof bytes);
        if (got > 0)
            said.append(bytes, got);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(QString::fromUtf8(said),
             QStringLiteral("erreur 2 accès refusé : seuls l'utilisateur du démon, root et les "
                            "membres du groupe dialout commandent cette carte\n"));
    QCOMPARE(framesAtBoard(), QStringList{});
}

// A value sent through the socket shows in the states Home Assistant reads, as one from MQTT.
void LocalDoorTest::mqttStatesFollowTheSocket() {
    MqttBroker broker;
    QVERIFY(broker.start());
    MqttProbe probe(broker.port());
    QVERIFY(probe.waitConnected());
    auto daemon = startDaemon({"--broker", broker.address(), "--no-discovery", "--initial", "0",
                               "--sequences", runtime_->path()});
    QVERIFY2(probe.waitFor("ondavel/door/status", "online"), daemon->log());
    Client client(socketPath());
    QVERIFY(client.connected());
    QCOMPARE(client.ask("send 5"), QByteArray("ok 005"));
    QVERIFY(probe.waitFor("ondavel/door/value/state", "005"));
    QCOMPARE(probe.last("ondavel/door/voie/3/state"), QByteArray("ON"));
    QCOMPARE(client.ask("off 3"), QByteArray("ok 001"));
    QVERIFY(probe.waitFor("ondavel/door/voie/3/state", "OFF"));

    // A play from the socket holds the board for MQTT too.
    client.write("play " + runtime_->filePath("long.txt").toUtf8() + " --step 2000\n");
    QVERIFY(board_->waitForFrames(4, 5000));
    probe.publish("ondavel/door/sequence/play", R"({"file":"long.txt"})");
    QVERIFY(probe.waitForNew("ondavel/door/error", 0));
    QCOMPARE(QJsonDocument::fromJson(probe.last("ondavel/door/error"))["error"].toString(),
             QStringLiteral("une séquence joue déjà (lancée par %1)").arg(testProgram()));
    probe.publish("ondavel/door/value/set", "000");
    QVERIFY(probe.waitForNew("ondavel/door/error", 1));
    QCOMPARE(QJsonDocument::fromJson(probe.last("ondavel/door/error"))["error"].toString(),
             QStringLiteral("la séquence « long.txt » est en cours : arrêtez-la d'abord "
                            "(sequence/stop)"));
    // And MQTT's stop ends it.
    probe.publish("ondavel/door/sequence/stop", "");
    QCOMPARE(client.next(), QByteArray("erreur 2 séquence arrêtée avant sa fin"));
    QCOMPARE(daemon->terminate(), 0);
}

QTEST_GUILESS_MAIN(LocalDoorTest)
#include "tst_local_door.moc"
