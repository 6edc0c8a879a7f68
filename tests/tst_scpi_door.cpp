// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The daemon's SCPI door as a bench's program meets it: clients on TCP sockets of the loopback,
// the board driver and its profile on a virtual board.
#include "Frames.h"
#include "VirtualBoard.h"
#include "core/BoardProfile.h"
#include "core/Version.h"
#include "link/BoardFaultText.h"
#include "mqtt/BoardOwner.h"
#include "mqtt/ScpiBoard.h"
#include "mqtt/ScpiServer.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

#include <memory>

namespace {

// A bench of two motor relays that must never be on together, 50 ms apart; Voie 5 on at the
// start; Voie 10 on as the safe value.
const QByteArray Profile = "[voies]\n"
                           "1=Moteur avant\n"
                           "2=Moteur arrière\n"
                           "[groupes]\n"
                           "moteur=1,2\n"
                           "[securite]\n"
                           "temps_mort=50\n"
                           "depart=010\n"
                           "repli=200\n";

const QByteArray Identity = "Ondavel,Carte 10 sorties,banc," ONDAVEL_VERSION;

// A bench program's connection: a line out, a line back.
class Client {
public:
    explicit Client(quint16 port) { socket_.connectToHost(QStringLiteral("127.0.0.1"), port); }
    bool connected() { return socket_.waitForConnected(5000); }
    void send(const QByteArray& line) { socket_.write(line + '\n'); }
    // The next answer, without its "\n"; empty when none came in time.
    QByteArray reply(int timeoutMs = 5000) {
        if (!QTest::qWaitFor([&] { return socket_.canReadLine(); }, timeoutMs))
            return {};
        QByteArray line = socket_.readLine();
        line.chop(line.endsWith('\n') ? 1 : 0);
        return line;
    }
    QByteArray ask(const QByteArray& line) {
        send(line);
        return reply();
    }
    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
};

} // namespace

class ScpiDoorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requests_data();
    void requests();
    void clientsApart();
    void clientEndingItsSending();
    void garbageAndOverlongLines();
    void writesRefusedDuringAPlay();
    void boardFaultsAsDeviceErrors();
    void clientsBeyondTheBound();

private:
    // Waits for the start value at the board, then forgets it.
    bool boardStarted();

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<BoardOwner> owner_;
    std::unique_ptr<ScpiBoard> scpiBoard_;
    std::unique_ptr<ScpiServer> server_;
};

void ScpiDoorTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    BridgeOptions options;
    options.line.port = board_->portPath();
    options.id = QStringLiteral("banc");
    const auto profile = readBoardProfile(Profile);
    QVERIFY(!profile.fault);
    owner_ = std::make_unique<BoardOwner>(options, profile.profile);
    scpiBoard_ = std::make_unique<ScpiBoard>(*owner_);
    server_ = std::make_unique<ScpiServer>(*scpiBoard_, Identity);
    QString error;
    QVERIFY2(server_->listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    owner_->start();
    QVERIFY(boardStarted());
}

void ScpiDoorTest::cleanup() {
    server_.reset();
    scpiBoard_.reset();
    if (owner_)
        owner_->closeBoard();
    owner_.reset();
    board_.reset();
}

bool ScpiDoorTest::boardStarted() {
    if (!board_->waitForFrames(1, 5000) || board_->frames().front() != frameOf(0x010))
        return false;
    // Past the dead time the start value began: the outputs were unknown before it.
    QTest::qWait(300);
    if (owner_->driver().confirmed() != OutputValue(0x010))
        return false;
    board_->clearFrames();
    return true;
}

void ScpiDoorTest::requests_data() {
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("replies");
    // What reaches the board after the start value 010.
    QTest::addColumn<QList<int>>("frames");

    QTest::newRow("identify") << QByteArrayList{"*IDN?"} << QByteArrayList{Identity}
                              << QList<int>{};
    QTest::newRow("empty queue") << QByteArrayList{"SYST:ERR?"} << QByteArrayList{"0,\"No error\""}
                                 << QList<int>{};
    QTest::newRow("closed, then read back")
        << QByteArrayList{"ROUT:CLOS (@1,4:6);*OPC?", "ROUT:CLOS? (@1:6);ROUT:OPEN? (@1,5)"}
        << QByteArrayList{"1", "1,0,0,1,1,1;0,0"} << QList<int>{0x039};
    QTest::newRow("opened, then all")
        << QByteArrayList{"rout:clos (@4);:rout:open (@105);*OPC?",
                          "ROUTE:OPEN:ALL;*OPC?;ROUT:CLOS? (@4,5)"}
        << QByteArrayList{"1", "1;0,0"} << QList<int>{0x018, 0x008, 0x000};
    QTest::newRow("interlock refused, nothing sent")
        << QByteArrayList{"ROUT:CLOS (@1,2);*OPC?", "SYST:ERR?;SYST:ERR?"}
        << QByteArrayList{"1",
                          "-221,\"Settings conflict;Voie 1 et Voie 2 sont du m\xc3\xaame groupe\";"
                          "0,\"No error\""}
        << QList<int>{};
    QTest::newRow("exclusive across the group, after its dead time")
        << QByteArrayList{"ROUT:CLOS (@1);*OPC?", "ROUT:CLOS:EXCL (@2);*OPC?;ROUT:CLOS? (@1,2)"}
        << QByteArrayList{"1", "1;0,1"} << QList<int>{0x011, 0x000, 0x002};
    QTest::newRow("reset to the safe value")
        << QByteArrayList{"ROUT:CLOS (@4);*RST;*OPC?;ROUT:CLOS? (@4,10)"} << QByteArrayList{"1;0,1"}
        << QList<int>{0x018, 0x200};
    QTest::newRow("errors in their order, cleared")
        << QByteArrayList{"FOO", "ROUT:CLOS (@11)", "SYST:ERR?;SYST:ERR?", "BAR", "*CLS;SYST:ERR?"}
        << QByteArrayList{"-113,\"Undefined header\";-222,\"Data out of range\"", "0,\"No error\""}
        << QList<int>{};
    QTest::newRow("units before an error carried out")
        << QByteArrayList{"ROUT:CLOS (@4);ROUT:FOO;ROUT:CLOS (@6)", "*OPC?;SYST:ERR?",
                          "ROUT:CLOS? (@4,6)"}
        << QByteArrayList{"1;-113,\"Undefined header\"", "1,0"} << QList<int>{0x018};
    QTest::newRow("CR LF, blank lines") << QByteArrayList{"*IDN?\r", "", "  ", "*OPC?\r"}
                                        << QByteArrayList{Identity, "1"} << QList<int>{};
}

void ScpiDoorTest::requests() {
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, replies);
    QFETCH(QList<int>, frames);
    Client client(server_->port());
    QVERIFY(client.connected());
    for (const QByteArray& line : lines)
        client.send(line);
    for (const QByteArray& expected : replies)
        QCOMPARE(client.reply(), expected);
    // Nothing more than the replies expected.
    QCOMPARE(client.ask("*OPC?"), QByteArray("1"));
    QCOMPARE(board_->frames(), framesOf(frames));
}

// Each client has its own queue, and reads what another's writes left on the board.
void ScpiDoorTest::clientsApart() {
    Client first(server_->port());
    Client second(server_->port());
    QVERIFY(first.connected());
    QVERIFY(second.connected());
    first.send("FOO");
    QCOMPARE(first.ask("ROUT:CLOS (@7);*OPC?"), QByteArray("1"));
    QCOMPARE(second.ask("ROUT:CLOS? (@7);SYST:ERR?"), QByteArray("1;0,\"No error\""));
    QCOMPARE(second.ask("ROUT:OPEN (@7);*OPC?"), QByteArray("1"));
    QCOMPARE(first.ask("ROUT:CLOS? (@7);SYST:ERR?"), QByteArray("0;-113,\"Undefined header\""));
    QCOMPARE(board_->frames(), framesOf({0x050, 0x010}));
}

// A shell's pipe ends its sending after its last line, the last one perhaps without its end: the
// answers still come, after the board's, and then the door closes.
void ScpiDoorTest::clientEndingItsSending() {
    Client client(server_->port());
    QVERIFY(client.connected());
    client.socket().write("ROUT:CLOS (@4);*RST;*OPC?\nROUT:CLOS? (@4,10)");
    QVERIFY(client.socket().waitForBytesWritten(5000));
    QCOMPARE(::shutdown(int(client.socket().socketDescriptor()), SHUT_WR), 0);
    QCOMPARE(client.reply(), QByteArray("1"));
    QCOMPARE(client.reply(), QByteArray("0,1"));
    QVERIFY(QTest::qWaitFor(
        [&] { return client.socket().state() == QAbstractSocket::UnconnectedState; }, 5000));
    QCOMPARE(board_->frames(), framesOf({0x018, 0x200}));
}

// Bytes of any kind and a line far over the bound: errors in the sender's queue, the door's
// memory kept, the other clients answered all along.
void ScpiDoorTest::garbageAndOverlongLines() {
    Client sender(server_->port());
    Client other(server_->port());
    QVERIFY(sender.connected());
    QVERIFY(other.connected());
    QByteArray garbage(4096, '\0');
    for (char& byte : garbage) {
        byte = char(QRandomGenerator::global()->bounded(256));
        if (byte == '\n')
            byte = ';';
    }
    sender.send(garbage);
    sender.send("\xff\xfe:ROUT:CLOS (@1)\x1b[2J");
    // 10 MB without an end, written while the other client asks.
    const QByteArray overlong(10 * 1024 * 1024, 'A');
    sender.socket().write(overlong);
    QCOMPARE(other.ask("*IDN?"), Identity);
    sender.send("");
    sender.send("ROUT:CLOS (@4);*OPC?");
    QCOMPARE(sender.reply(20000), QByteArray("1"));
    QCOMPARE(other.ask("ROUT:CLOS? (@4);SYST:ERR?"), QByteArray("1;0,\"No error\""));
    const QByteArray errors = sender.ask("SYST:ERR?;SYST:ERR?;SYST:ERR?;SYST:ERR?");
    QVERIFY2(
        errors.endsWith(";-113,\"Undefined header\";-363,\"Input buffer overrun\";0,\"No error\""),
        errors.constData());
    QCOMPARE(board_->frames(), framesOf({0x018}));
}

// While a play runs a write would fight it: refused, and said why; queries are answered.
void ScpiDoorTest::writesRefusedDuringAPlay() {
    SequencePlay::Request play;
    play.steps = {0x010, 0x030};
    play.schedule = StepSchedule(1, 2, 0, std::chrono::milliseconds(50));
    play.finalValue = 0x000;
    owner_->startPlay(play, QStringLiteral("essai.txt"), BoardOwner::MqttDoor);
    Client client(server_->port());
    QVERIFY(client.connected());
    QCOMPARE(client.ask("ROUT:CLOS? (@5)"), QByteArray("1"));
    const QByteArray refused = "-221,\"Settings conflict;une s\xc3\xa9quence est en cours sur la "
                               "carte (lanc\xc3\xa9"
                               "e par MQTT) : attendez sa fin ou arr\xc3\xaatez-la\"";
    QCOMPARE(client.ask("ROUT:CLOS (@4);*RST;SYST:ERR?"), refused);
    owner_->stopPlay();
    QVERIFY(QTest::qWaitFor([&] { return owner_->player().isEmpty(); }, 5000));
    QCOMPARE(client.ask("SYST:ERR?;ROUT:CLOS (@4);*OPC?;ROUT:CLOS? (@4)"), refused + ";1;1");
    QCOMPARE(board_->frames().last(), frameOf(0x008));
}

// A board that does not answer, then a lost port: the writes' faults as device errors, and the
// door still answering.
void ScpiDoorTest::boardFaultsAsDeviceErrors() {
    Client client(server_->port());
    QVERIFY(client.connected());
    board_->setAnswer({});
    QCOMPARE(client.ask("ROUT:CLOS (@4);*OPC?"), QByteArray("1"));
    const QByteArray noAnswer = client.ask("SYST:ERR?");
    QVERIFY2(noAnswer.startsWith("-300,\"Device-specific error;"), noAnswer.constData());
    board_->setAnswer("U");

    board_->unplug();
    QVERIFY(QTest::qWaitFor([&] { return !owner_->driver().isOpen(); }, 5000));
    const QByteArray lost = "-300,\"Device-specific error;" +
                            portLostText(board_->portPath()).toUtf8().replace('"', "\"\"") +
                            " ; commande refus\xc3\xa9"
                            "e tant qu'il n'est pas revenu\"";
    QCOMPARE(client.ask("ROUT:OPEN:ALL;*OPC?;SYST:ERR?"), "1;" + lost);
    QCOMPARE(client.ask("*IDN?"), Identity);
}

// Past the bound a client is closed as it comes; a place freed is taken again.
void ScpiDoorTest::clientsBeyondTheBound() {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < ScpiServer::MaxClients; ++i) {
        clients.push_back(std::make_unique<Client>(server_->port()));
        QVERIFY(clients.back()->connected());
        QCOMPARE(clients.back()->ask("*OPC?"), QByteArray("1"));
    }
    Client extra(server_->port());
    QVERIFY(QTest::qWaitFor(
        [&] { return extra.socket().state() == QAbstractSocket::UnconnectedState; }, 5000));
    clients.front().reset();
    QTest::qWait(100);
    Client again(server_->port());
    QVERIFY(again.connected());
    QCOMPARE(again.ask("*OPC?"), QByteArray("1"));
}

QTEST_GUILESS_MAIN(ScpiDoorTest)
#include "tst_scpi_door.moc"
