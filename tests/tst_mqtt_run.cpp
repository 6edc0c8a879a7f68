// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ondavel-mqtt as a service runs it: a real Mosquitto on the loopback, two virtual boards, two
// daemons, and a client that publishes commands and reads what comes back.
#include "Frames.h"
#include "MqttBroker.h"
#include "MqttDaemon.h"
#include "MqttProbe.h"
#include "StepsOfValues.h"
#include "TestFiles.h"
#include "VcdReaders.h"
#include "VirtualBoard.h"
#include "core/ChannelStates.h"
#include "core/Version.h"
#include "link/BoardSession.h"
#include "mqtt/MqttClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <csignal>
#include <memory>

namespace {

QByteArray hex(int value) {
    return outputValueText(OutputValue(value)).toUtf8();
}

QJsonObject objectOf(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

// A daemon of the test, ended by SIGTERM (or killed) when it goes.
class Daemon : public MqttDaemon {
public:
    explicit Daemon(const QStringList& arguments, const QString& runtimeFolder = {})
        : MqttDaemon(QStringLiteral(ONDAVEL_MQTT), arguments, runtimeFolder) {}
};

// Connects with a client's own id, which makes the broker drop that client (it takes its
// session), then leaves: the client is off the broker until it tries again.
bool pushOff(int port, const QString& clientId) {
    MqttConnection impostor;
    impostor.host = QStringLiteral("127.0.0.1");
    impostor.port = port;
    impostor.clientId = clientId;
    MqttClient taker(impostor);
    taker.start();
    if (!QTest::qWaitFor([&] { return taker.isConnected(); }, 5000))
        return false;
    taker.finish(QStringLiteral("test/taken"), "done", std::chrono::milliseconds(2000));
    return true;
}

// The select's options as its retained document says them.
QStringList optionsOf(const QByteArray& document) {
    QStringList options;
    for (const QJsonValue& option : objectOf(document).value(u"options").toArray())
        options << option.toString();
    return options;
}

} // namespace

class MqttRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void commandsReachTheBoard_data();
    void commandsReachTheBoard();
    void badPayloadsRefused_data();
    void badPayloadsRefused();
    void sequencePlaysOnThroughBrokerRestart();
    void recordedPlay();
    void commandsWhileAwayNeverRun_data();
    void commandsWhileAwayNeverRun();
    void boardStoppedAndStartedAgain();
    void discoveryDocuments_data();
    void discoveryDocuments();
    void discoveryFollowsTheFolder();
    void staleDocumentsWithdrawn_data();
    void staleDocumentsWithdrawn();
    void selectPlaysTheChosenFile();
    void discoveryAgainAndWithdrawn();
    void playRefusedWithTheCheckVerdict_data();
    void playRefusedWithTheCheckVerdict();
    void secondDaemonWithTheSameId();
    void statusLeftBehindDoesNotHoldTheName();
    void twoDaemonsStartedTogether();
    void settingsCheckedBeforeStart_data();
    void settingsCheckedBeforeStart();
    void boardKeptBeforeTheBrokerAnswers_data();
    void boardKeptBeforeTheBrokerAnswers();
    void brokerLateAtStartAndEndBySigterm();
    void statusFollowsTheBoard();
    void initialValue_data();
    void initialValue();
    void initialValueAfterReopening();
    void keptValueAtRestart_data();
    void keptValueAtRestart();
    void endsSendTheFinalValue_data();
    void endsSendTheFinalValue();
    void busyPortSaidAsTheCommandLineSaysIt();
    void boardProfileFollowed();
    void togglesTakenInTurn();
    void oneIdUnderTwoPrefixes();
    void replacedPlayEndsWithItsFinal();
    void fastPlayBoundedInRecordAndStates();
    void brokerRefusalsEndTheDaemon_data();
    void brokerRefusalsEndTheDaemon();
    void brokerCertificateChecked_data();
    void brokerCertificateChecked();

private:
    // A daemon of its own for board `id` on this test's broker, without discovery.
    std::unique_ptr<Daemon> startDaemon(const QString& port, const QString& id,
                                        const QStringList& more = {}) const;
    QString topic(const char* board, const QString& suffix) const {
        return QStringLiteral("ondavel/%1/%2").arg(QLatin1String(board), suffix);
    }
    // Publishes on board 1 and waits for the frame that follows.
    void sendAndAwait(const QByteArray& value);
    bool pointBoard2At(const QString& path);

    MqttBroker broker_;
    QTemporaryDir dir_;
    QString sequences_;
    QString records_;
    QString board2Link_;
    VirtualBoard board1_;
    std::unique_ptr<VirtualBoard> board2_;
    std::unique_ptr<Daemon> daemon1_;
    std::unique_ptr<Daemon> daemon2_;
    std::unique_ptr<MqttProbe> probe_;
};

void MqttRunTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(broker_.start(), "mosquitto does not start");
    sequences_ = dir_.filePath(QStringLiteral("sequences"));
    QVERIFY(QDir().mkpath(sequences_));
    writeFile(sequences_ + QStringLiteral("/trois.txt"), sequenceFileOf({0x001, 0x002, 0x200}));
    QList<int> many;
    for (int i = 1; i <= 20; ++i)
        many << i;
    writeFile(sequences_ + QStringLiteral("/long.txt"), sequenceFileOf(many));
    writeFile(sequences_ + QStringLiteral("/notes.txt"), "des notes, pas des pas\n");
    writeFile(dir_.filePath(QStringLiteral("outside.txt")), sequenceFileOf({0x3FF}));
    records_ = dir_.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(records_));
    writeFile(dir_.filePath(QStringLiteral("outside.vcd")), "kept");
    writeFile(records_ + QStringLiteral("/notes.vcd"), "$date notes $end\n");
    QVERIFY(QFile::link(dir_.filePath(QStringLiteral("outside.vcd")),
                        records_ + QStringLiteral("/lien.vcd")));
    // The sequence itself under another name: a hard link, which no path rule sees.
    QCOMPARE(::link(QFile::encodeName(sequences_ + QStringLiteral("/trois.txt")).constData(),
                    QFile::encodeName(records_ + QStringLiteral("/copie.vcd")).constData()),
             0);
    QVERIFY(QFile::link(dir_.filePath(QStringLiteral("outside.txt")),
                        sequences_ + QStringLiteral("/dehors.txt")));

    QVERIFY(QDir().mkpath(sequences_ + QStringLiteral("/releves")));
    writeFile(dir_.filePath(QStringLiteral("groupes-depart.ini")),
              "[groupes]\nmoteur=1,2\npompe=9,10\n");
    writeFile(dir_.filePath(QStringLiteral("repli.ini")), "[securite]\nrepli=200\n");
    writeFile(dir_.filePath(QStringLiteral("depart.ini")), "[securite]\ndepart=001\n");

    // Each file's verdict, as ondavel-cli check gives it, is what refuses its play.
    writeFile(sequences_ + QStringLiteral("/lf.txt"), "0000000001\n0000000010\n");
    writeFile(sequences_ + QStringLiteral("/bom.txt"), "\xEF\xBB\xBF" + sequenceFileOf({1}));
    writeFile(sequences_ + QStringLiteral("/deux.txt"), sequenceFileOf({1}) + "0000200000\r\n");
    writeFile(sequences_ + QStringLiteral("/mixte.txt"),
              sequenceFileOf({1}) + "0000000001\n" + sequenceFileOf({2}));

    // Board 2 is reached through a link, as through /dev/serial/by-id: a board started again
    // comes back under the same name.
    board2_ = std::make_unique<VirtualBoard>();
    board2Link_ = dir_.filePath(QStringLiteral("board2"));
    QVERIFY(pointBoard2At(board2_->portPath()));

    const QStringList common = {QStringLiteral("--broker"), broker_.address(),
                                QStringLiteral("--sequences"), sequences_,
                                QStringLiteral("--verbose")};
    // Board 2 has no records' folder.
    daemon1_ = std::make_unique<Daemon>(QStringList{QStringLiteral("-p"), board1_.portPath(),
                                                    QStringLiteral("--id"), QStringLiteral("b1"),
                                                    QStringLiteral("--records"), records_} +
                                        common);
    daemon2_ = std::make_unique<Daemon>(QStringList{QStringLiteral("--port"), board2Link_,
                                                    QStringLiteral("--id"), QStringLiteral("b2"),
                                                    QStringLiteral("--answer-timeout"),
                                                    QStringLiteral("200")} +
                                        common);
    probe_ = std::make_unique<MqttProbe>(broker_.port());
    QVERIFY(probe_->waitConnected());
    // Nothing known of their outputs until a whole value has gone out.
    for (const char* board : {"b1", "b2"}) {
        QVERIFY2(probe_->waitFor(topic(board, QStringLiteral("status")), "sorties inconnues"),
                 board);
        probe_->publish(topic(board, QStringLiteral("value/set")), "000");
        QVERIFY2(probe_->waitFor(topic(board, QStringLiteral("status")), "online"), board);
    }
}

void MqttRunTest::cleanupTestCase() {
    if (qEnvironmentVariableIsSet("MQTT_TEST_LOGS")) {
        qInfo("daemon 1: %s", daemon1_->log().constData());
        qInfo("daemon 2: %s", daemon2_->log().constData());
    }
    for (auto* daemon : {&daemon1_, &daemon2_}) {
        if (*daemon)
            QCOMPARE((*daemon)->terminate(), 0);
    }
}

bool MqttRunTest::pointBoard2At(const QString& path) {
    return QFile::link(path, board2Link_);
}

void MqttRunTest::sendAndAwait(const QByteArray& value) {
    const int before = board1_.frameCount();
    probe_->publish(topic("b1", QStringLiteral("value/set")), value);
    QVERIFY(board1_.waitForFrames(before + 1, 5000));
    QVERIFY(probe_->waitFor(topic("b1", QStringLiteral("value/state")), value.toUpper()));
}

void MqttRunTest::commandsReachTheBoard_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("stateTopic");
    QTest::addColumn<QByteArray>("state");

    QTest::newRow("Voie 1 on") << QByteArray("000") << "voie/1/set" << QByteArray("ON") << 0x001
                               << "voie/1/state" << QByteArray("ON");
    QTest::newRow("Voie 10 on, others kept")
        << QByteArray("001") << "voie/10/set" << QByteArray("ON") << 0x201 << "voie/10/state"
        << QByteArray("ON");
    QTest::newRow("Voie 3 off") << QByteArray("3FF") << "voie/3/set" << QByteArray("OFF") << 0x3FB
                                << "voie/3/state" << QByteArray("OFF");
    QTest::newRow("Voie 5 toggled on") << QByteArray("000") << "voie/5/set" << QByteArray("TOGGLE")
                                       << 0x010 << "voie/5/state" << QByteArray("ON");
    QTest::newRow("Voie 2 toggled off") << QByteArray("002") << "voie/2/set" << QByteArray("TOGGLE")
                                        << 0x000 << "voie/2/state" << QByteArray("OFF");
    QTest::newRow("value in hex") << QByteArray("000") << "value/set" << QByteArray("2FF") << 0x2FF
                                  << "voie/9/state" << QByteArray("OFF");
    QTest::newRow("value with 0x") << QByteArray("000") << "value/set" << QByteArray("0x3ff")
                                   << 0x3FF << "voie/10/state" << QByteArray("ON");
    QTest::newRow("value in binary, Voie 10 first")
        << QByteArray("000") << "value/set" << QByteArray("1000000001") << 0x201 << "value/state"
        << QByteArray("201");
}

void MqttRunTest::commandsReachTheBoard() {
    QFETCH(QByteArray, before);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, payload);
    QFETCH(int, frame);
    QFETCH(QString, stateTopic);
    QFETCH(QByteArray, state);

    sendAndAwait(before);
    const int atBoard1 = board1_.frameCount();
    const int atBoard2 = board2_->frameCount();
    probe_->publish(topic("b1", suffix), payload);
    QVERIFY(board1_.waitForFrames(atBoard1 + 1, 5000));
    QCOMPARE(board1_.frames().last(), frameOf(frame));
    QVERIFY(probe_->waitFor(topic("b1", stateTopic), state));
    QVERIFY(probe_->waitFor(topic("b1", QStringLiteral("value/state")), hex(frame)));
    QCOMPARE(board1_.frameCount(), atBoard1 + 1);
    QCOMPARE(board2_->frameCount(), atBoard2); // the other board's daemon took nothing
}

void MqttRunTest::badPayloadsRefused_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("error");

    QTest::newRow("path out by ..")
        << "sequence/play" << QByteArray(R"({"file": "../outside.txt"})")
        << "seul le nom d'un fichier";
    QTest::newRow("link out of the folder")
        << "sequence/play" << QByteArray(R"({"file": "dehors.txt"})") << "hors du dossier";
    QTest::newRow("absolute path") << "sequence/play" << QByteArray(R"({"file": "/etc/passwd"})")
                                   << "seul le nom d'un fichier";
    QTest::newRow("unknown file") << "sequence/play" << QByteArray(R"({"file": "absent.txt"})")
                                  << "fichier « absent.txt » inconnu";
    QTest::newRow("not a sequence file")
        << "sequence/play" << QByteArray(R"({"file": "notes.txt"})")
        << "fichier « notes.txt » refusé : 23 octets";
    QTest::newRow("invalid JSON") << "sequence/play" << QByteArray("{file: trois")
                                  << "JSON non valide";
    QTest::newRow("file as a number") << "sequence/play" << QByteArray(R"({"file": 12})")
                                      << "« file » doit être un texte, pas « 12 »";
    QTest::newRow("file twice") << "sequence/play"
                                << QByteArray(R"({"file": "trois.txt", "file": "long.txt"})")
                                << "champ « file » donné deux fois";
    QTest::newRow("final as a number")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "final": 0})")
        << "« final » doit être un texte, pas « 0 »";
    QTest::newRow("step shorter than the line")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "step": 1})") << "trop court";
    QTest::newRow("repeat and loop")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "repeat": 2, "loop": true})")
        << "s'excluent";
    QTest::newRow("bad final") << "sequence/play"
                               << QByteArray(R"({"file": "trois.txt", "final": "400"})")
                               << "valeur « 400 » non valide";
    QTest::newRow("record out by ..")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "record": "../x.vcd"})")
        << "seul le nom d'un fichier du dossier des relevés";
    QTest::newRow("record by an absolute path")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "record": "/tmp/x.vcd"})")
        << "seul le nom d'un fichier du dossier des relevés";
    QTest::newRow("record through a link")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "record": "lien.vcd"})")
        << "c'est un lien symbolique";
    QTest::newRow("record over the sequence")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "record": "copie.vcd"})")
        << "relevé « copie.vcd » refusé : c'est le fichier de la séquence jouée";
    QTest::newRow("record over a file that is not one")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "record": "notes.vcd"})")
        << "relevé « notes.vcd » refusé : un fichier qui n'est pas un relevé porte ce nom";
    QTest::newRow("record not a name")
        << "sequence/play" << QByteArray(R"({"file": "trois.txt", "record": 3})")
        << "« record » : le nom d'un fichier";
    QTest::newRow("1 MB payload") << "value/set" << QByteArray(1024 * 1024, '1')
                                  << "1048576 octets refusé";
    QTest::newRow("value out of range")
        << "value/set" << QByteArray("400") << "valeur « 400 » non valide";
    QTest::newRow("value empty") << "value/set" << QByteArray() << "non valide";
    QTest::newRow("channel word") << "voie/3/set" << QByteArray("BLINK")
                                  << "ON, OFF ou TOGGLE est attendu";
    QTest::newRow("channel 11") << "voie/11/set" << QByteArray("ON")
                                << "sujet « voie/11/set » inconnu";
}

// A refused command gets its error and sends nothing: the next frame at the board is the one of
// the command that follows.
void MqttRunTest::badPayloadsRefused() {
    QFETCH(QString, suffix);
    QFETCH(QByteArray, payload);
    QFETCH(QString, error);

    sendAndAwait("000");
    const QString errors = topic("b1", QStringLiteral("error"));
    const int errorsBefore = probe_->count(errors);
    const int atBoard = board1_.frameCount();
    probe_->publish(topic("b1", suffix), payload);
    QVERIFY(probe_->waitForNew(errors, errorsBefore));
    const QJsonObject said = objectOf(probe_->last(errors));
    QVERIFY2(said.value(u"error").toString().contains(error),
             qPrintable(said.value(u"error").toString()));
    QCOMPARE(said.value(u"topic").toString(), topic("b1", suffix));

    probe_->publish(topic("b1", QStringLiteral("value/set")), "2AA");
    QVERIFY(board1_.waitForFrames(atBoard + 1, 5000));
    QCOMPARE(board1_.frames().mid(atBoard), QList<QByteArray>{frameOf(0x2AA)});
    QVERIFY(probe_->waitFor(topic("b1", QStringLiteral("value/state")), "2AA"));
}

// The broker goes away in the middle of a play and comes back: the board goes on playing, and
// what the broker forgot (no persistence here) is published again.
void MqttRunTest::sequencePlaysOnThroughBrokerRestart() {
    const QString state = topic("b1", QStringLiteral("sequence/state"));
    probe_->publish(topic("b1", QStringLiteral("sequence/play")),
                    R"({"file": "long.txt", "step": 100, "loop": true})");
    QVERIFY(QTest::qWaitFor(
        [&] { return objectOf(probe_->last(state)).value(u"playing").toBool(); }, 5000));

    broker_.kill();
    const int atKill = board1_.frameCount();
    // Steps of 100 ms: a step that cannot go out on time ends a play, and a busy machine may
    // well answer later than 50 ms.
    QVERIFY2(board1_.waitForFrames(atKill + 40, 20000), "the play stopped with the broker");
    probe_->forget();
    QVERIFY(broker_.start());
    QVERIFY(probe_->waitConnected(40000));
    QVERIFY(probe_->waitFor(topic("b1", QStringLiteral("status")), "online", 40000));
    QVERIFY(QTest::qWaitFor([&] { return probe_->has(topic("b1", QStringLiteral("value/state"))); },
                            5000));
    QVERIFY(QTest::qWaitFor(
        [&] { return objectOf(probe_->last(state)).value(u"pass").toInt() > 2; }, 5000));
    QVERIFY(objectOf(probe_->last(state)).value(u"playing").toBool());
    QCOMPARE(objectOf(probe_->last(state)).value(u"file").toString(), QStringLiteral("long.txt"));

    // The steps at the board are the file's, in order, pass after pass.
    const QList<QByteArray> frames = board1_.frames().mid(atKill, 40);
    const int first = (uchar(frames.front().at(1)) - 1);
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames[i], frameOf((first + i) % 20 + 1));

    probe_->publish(topic("b1", QStringLiteral("sequence/stop")), {});
    QVERIFY(QTest::qWaitFor(
        [&] { return !objectOf(probe_->last(state)).value(u"playing").toBool(); }, 5000));
    const int atStop = board1_.frameCount();
    QTest::qWait(100);
    QCOMPARE(board1_.frameCount(), atStop);
    QVERIFY(probe_->waitFor(topic("b2", QStringLiteral("status")), "online", 40000));
}

// A play recorded in the records' folder, whole once sequence/state says it ended, with its
// figures there; a daemon without that folder writes none.
void MqttRunTest::recordedPlay() {
    const QString state = topic("b1", QStringLiteral("sequence/state"));
    const int atStart = board1_.frameCount();
    probe_->publish(topic("b1", QStringLiteral("sequence/play")),
                    R"({"file": "trois.txt", "step": 20, "final": "000", "record": "trois.vcd"})");
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QJsonObject now = objectOf(probe_->last(state));
            return now.value(u"record").toString() == u"trois.vcd" && now.contains(u"figures");
        },
        5000));
    const QJsonObject ended = objectOf(probe_->last(state));
    QCOMPARE(ended.value(u"ended").toString(), QStringLiteral("terminée"));
    QCOMPARE(ended.value(u"record").toString(), QStringLiteral("trois.vcd"));
    const QJsonObject figures = ended.value(u"figures").toObject();
    QCOMPARE(figures.value(u"steps").toInt(), 3);
    QCOMPARE(figures.value(u"frames").toInt(), 3);
    QVERIFY(figures.value(u"slowest_answer_ms").toDouble() > 0);
    QVERIFY(figures.value(u"worst_lateness_ms").toDouble() >=
            figures.value(u"median_lateness_ms").toDouble());
    QVERIFY2(figures.value(u"text").toString().startsWith(QStringLiteral("3 pas, retard médian ")),
             qPrintable(figures.value(u"text").toString()));
    QCOMPARE(board1_.frames().mid(atStart),
             (QList<QByteArray>{frameOf(0x001), frameOf(0x002), frameOf(0x200), frameOf(0x000)}));

    const QString path = records_ + QStringLiteral("/trois.vcd");
    QString error;
    const WireTimeline exact = readThroughFst(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(exact.wires.size(), 11);
    QCOMPARE(exact.wires.back(), QStringLiteral("reponse"));
    QCOMPARE(exact.initial, (QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    int answers = 0;
    for (const WireTimeline::Edge& edge : exact.edges)
        answers += edge.wire == u"reponse" && edge.level == 1;
    QCOMPARE(answers, 4);
    const WireTimeline bySigrok = readWithSigrok(path, 1000, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(bySigrok.lines(), sampledEvery(exact, 1000).lines());
    // The refused names of badPayloadsRefused wrote nothing where they pointed.
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x.vcd"))));
    QCOMPARE(readAll(dir_.filePath(QStringLiteral("outside.vcd"))), QByteArray("kept"));
    QCOMPARE(readAll(records_ + QStringLiteral("/notes.vcd")), QByteArray("$date notes $end\n"));
    QCOMPARE(readAll(sequences_ + QStringLiteral("/trois.txt")),
             sequenceFileOf({0x001, 0x002, 0x200}));

    const QString errors = topic("b2", QStringLiteral("error"));
    const int errorsBefore = probe_->count(errors);
    probe_->publish(topic("b2", QStringLiteral("sequence/play")),
                    R"({"file": "trois.txt", "record": "trois.vcd"})");
    QVERIFY(probe_->waitForNew(errors, errorsBefore));
    QCOMPARE(objectOf(probe_->last(errors)).value(u"error").toString(),
             QStringLiteral("relevé « trois.vcd » refusé : aucun dossier de relevés (--records)"));
}

void MqttRunTest::commandsWhileAwayNeverRun_data() {
    QTest::addColumn<bool>("restarted"); // else only pushed off the broker for a moment
    QTest::newRow("pushed off the broker") << false;
    QTest::newRow("stopped, then started again") << true;
}

// A command published while the daemon is not on the broker (QoS 1, as Home Assistant sends
// them) is not meant any more once it is back: the board gets its start value and nothing else.
void MqttRunTest::commandsWhileAwayNeverRun() {
    QFETCH(bool, restarted);
    VirtualBoard board;
    const QString base = QStringLiteral("ondavel/k1/");
    auto daemon = startDaemon(board.portPath(), QStringLiteral("k1"), {"--initial", "000"});
    QVERIFY2(probe_->waitFor(base + "status", "online"), daemon->log());
    QVERIFY(probe_->waitFor(base + "value/state", "000"));
    const int statusBefore = probe_->count(base + "status");
    if (restarted)
        QCOMPARE(daemon->terminate(), 0);
    else
        QVERIFY(pushOff(broker_.port(), QStringLiteral("ondavel-k1")));

    for (const QByteArray value : {"004", "3FF"})
        probe_->publish(base + "value/set", value);
    probe_->publish(base + "voie/2/set", "ON");
    if (restarted)
        daemon = startDaemon(board.portPath(), QStringLiteral("k1"), {"--initial", "000"});
    QVERIFY(probe_->waitForNew(base + "status", statusBefore + (restarted ? 1 : 0), 10000));
    QVERIFY2(probe_->waitFor(base + "status", "online"), daemon->log());
    QTest::qWait(500);
    QCOMPARE(board.frames(), framesOf(restarted ? QList<int>{0x000, 0x000} : QList<int>{0x000}));
    QCOMPARE(probe_->last(base + "value/state"), QByteArray("000"));

    // What is published now is taken.
    probe_->publish(base + "value/set", "005");
    QVERIFY(probe_->waitFor(base + "value/state", "005"));
    QCOMPARE(daemon->terminate(), 0);
}

// The board goes away (adapter pulled, board powered off) and comes back under the same name.
void MqttRunTest::boardStoppedAndStartedAgain() {
    const QString status = topic("b2", QStringLiteral("status"));
    const QString errors = topic("b2", QStringLiteral("error"));
    probe_->publish(topic("b2", QStringLiteral("value/set")), "155");
    QVERIFY(board2_->waitForFrames(1, 5000));
    QVERIFY(probe_->waitFor(topic("b2", QStringLiteral("value/state")), "155"));

    const int errorsBefore = probe_->count(errors);
    // The name goes first: the pseudo-terminal's number may be given to another program's
    // terminal as soon as the board is gone, and the daemon must not open that one.
    QVERIFY(QFile::remove(board2Link_));
    board2_.reset();
    QVERIFY(probe_->waitFor(status, "port perdu"));
    QVERIFY(probe_->waitForNew(errors, errorsBefore));
    QVERIFY(objectOf(probe_->last(errors)).value(u"error").toString().contains(u"a été perdu"));

    const int refusedBefore = probe_->count(errors);
    probe_->publish(topic("b2", QStringLiteral("value/set")), "001");
    QVERIFY(probe_->waitForNew(errors, refusedBefore));
    QVERIFY(objectOf(probe_->last(errors)).value(u"error").toString().contains(u"perdu"));

    board2_ = std::make_unique<VirtualBoard>();
    QVERIFY(pointBoard2At(board2_->portPath()));
    QVERIFY(probe_->waitFor(status, "online", 10000));
    QVERIFY(board2_->waitForFrames(1, 5000));
    QCOMPARE(board2_->frames().first(), frameOf(0x155)); // the last value commanded, sent again
}

void MqttRunTest::discoveryDocuments_data() {
    QTest::addColumn<QString>("topicPattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("commandTopic");
    QTest::addColumn<QString>("stateTopic");
    QTest::addColumn<QString>("payloadPress");
    QTest::addColumn<QStringList>("allowedKeys");

    // The fields of Home Assistant's MQTT switch, sensor, select and button that these
    // documents may hold; a field outside them would be refused by Home Assistant's schema.
    const QStringList entity = {"name",
                                "unique_id",
                                "availability_topic",
                                "availability_template",
                                "payload_available",
                                "payload_not_available",
                                "qos",
                                "device",
                                "origin",
                                "icon"};
    const QStringList switchKeys =
        entity + QStringList{"command_topic", "state_topic", "payload_on", "payload_off",
                             "state_on",      "state_off",   "optimistic", "retain"};
    const QStringList sensorKeys =
        entity + QStringList{"state_topic", "value_template", "json_attributes_topic"};
    const QStringList selectKeys =
        entity + QStringList{"command_topic", "state_topic", "options", "retain"};
    const QStringList buttonKeys = entity + QStringList{"command_topic", "payload_press", "retain"};

    const QString node = QStringLiteral("^homeassistant/%1/ondavel_b1[A-Za-z0-9_-]*/");
    QTest::newRow("switch Voie 1") << node.arg("switch") + "voie_1/config$"
                                   << "Voie 1"
                                   << "ondavel/b1/voie/1/set"
                                   << "ondavel/b1/voie/1/state" << QString() << switchKeys;
    QTest::newRow("switch Voie 10") << node.arg("switch") + "voie_10/config$"
                                    << "Voie 10"
                                    << "ondavel/b1/voie/10/set"
                                    << "ondavel/b1/voie/10/state" << QString() << switchKeys;
    QTest::newRow("sensor") << node.arg("sensor") + "valeur/config$"
                            << "Valeur" << QString() << "ondavel/b1/value/state" << QString()
                            << sensorKeys;
    QTest::newRow("last refusal") << node.arg("sensor") + "dernier_refus/config$"
                                  << "Dernier refus" << QString() << "ondavel/b1/error" << QString()
                                  << sensorKeys;
    QTest::newRow("select") << node.arg("select") + "sequence/config$"
                            << "Séquence"
                            << "ondavel/b1/sequence/choice/set"
                            << "ondavel/b1/sequence/choice/state" << QString() << selectKeys;
    QTest::newRow("play button") << node.arg("button") + "jouer/config$"
                                 << "Jouer"
                                 << "ondavel/b1/sequence/choice/play" << QString() << "PRESS"
                                 << buttonKeys;
    QTest::newRow("stop button") << node.arg("button") + "arreter/config$"
                                 << "Arrêter"
                                 << "ondavel/b1/sequence/stop" << QString() << QString()
                                 << buttonKeys;
    QTest::newRow("play's state") << node.arg("sensor") + "etat_sequence/config$"
                                  << "État de la séquence" << QString()
                                  << "ondavel/b1/sequence/state" << QString() << sensorKeys;
}

// The retained documents, as a client that comes later reads them.
void MqttRunTest::discoveryDocuments() {
    QFETCH(QString, topicPattern);
    QFETCH(QString, name);
    QFETCH(QString, commandTopic);
    QFETCH(QString, stateTopic);
    QFETCH(QString, payloadPress);
    QFETCH(QStringList, allowedKeys);

    MqttProbe reader(broker_.port(), QStringLiteral("reader"));
    QVERIFY(reader.waitConnected());
    QStringList topics;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return (topics = reader.topicsMatching(QRegularExpression(topicPattern))).size() == 1;
        },
        5000));
    const QJsonObject document = objectOf(reader.last(topics.front()));
    for (const QString& key : document.keys())
        QVERIFY2(allowedKeys.contains(key), qPrintable(key));
    QCOMPARE(document.value(u"name").toString(), name);
    QCOMPARE(document.value(u"availability_topic").toString(), QStringLiteral("ondavel/b1/status"));
    QCOMPARE(document.value(u"payload_available").toString(), QStringLiteral("online"));
    QCOMPARE(document.value(u"payload_not_available").toString(), QStringLiteral("offline"));
    // Every status but "online" ("port perdu" among them) makes the entity unavailable.
    QCOMPARE(document.value(u"availability_template").toString(),
             QStringLiteral("{{ 'online' if value == 'online' else 'offline' }}"));
    QCOMPARE(document.value(u"command_topic").toString(), commandTopic);
    QCOMPARE(document.value(u"state_topic").toString(), stateTopic);
    if (document.contains(u"payload_on")) {
        QCOMPARE(document.value(u"payload_on").toString(), QStringLiteral("ON"));
        QCOMPARE(document.value(u"state_off").toString(), QStringLiteral("OFF"));
    }
    if (document.contains(u"json_attributes_topic"))
        QCOMPARE(document.value(u"json_attributes_topic").toString(), stateTopic);
    if (allowedKeys.contains(u"payload_press"))
        QCOMPARE(document.value(u"payload_press").toString(), payloadPress);
    if (allowedKeys.contains(u"options")) {
        const QStringList options = optionsOf(reader.last(topics.front()));
        QVERIFY2(options.contains(u"trois.txt") && !options.contains(u"notes.txt") &&
                     !options.contains(u"dehors.txt"),
                 qPrintable(options.join(u' ')));
    }
    const QJsonObject origin = document.value(u"origin").toObject();
    QCOMPARE(origin.value(u"name").toString(), QStringLiteral("Ondavel"));
    QCOMPARE(origin.value(u"sw_version").toString(), QStringLiteral(ONDAVEL_VERSION));
    const QJsonObject device = document.value(u"device").toObject();
    QCOMPARE(device.value(u"name").toString(), QStringLiteral("Ondavel b1"));
    QCOMPARE(device.value(u"sw_version").toString(), QStringLiteral(ONDAVEL_VERSION));
    QVERIFY(!device.value(u"model").toString().isEmpty());
    QCOMPARE(device.value(u"identifiers").toArray().size(), 1);

    // Each entity is its own, the device is one.
    const QString unique = document.value(u"unique_id").toString();
    QVERIFY(unique.startsWith(u"ondavel_b1"));
    QVERIFY(!reader.topicsMatching(QRegularExpression("^homeassistant/")).isEmpty());
    int sameUnique = 0;
    for (const QString& other :
         reader.topicsMatching(QRegularExpression("^homeassistant/.*/config$")))
        sameUnique += objectOf(reader.last(other)).value(u"unique_id").toString() == unique;
    QCOMPARE(sameUnique, 1);
}

// A file put into the folder is offered once it reads as a sequence; a file taken away, or
// spoilt in place, is no longer offered, nor kept as the choice.
void MqttRunTest::discoveryFollowsTheFolder() {
    const QRegularExpression selectTopic(
        QStringLiteral("^homeassistant/select/ondavel_b1[A-Za-z0-9_-]*/sequence/config$"));
    QStringList topics;
    QVERIFY(QTest::qWaitFor(
        [&] { return (topics = probe_->topicsMatching(selectTopic)).size() == 1; }, 5000));
    const QString select = topics.front();
    const auto offered = [&] { return optionsOf(probe_->last(select)); };
    QVERIFY(QTest::qWaitFor([&] { return offered().contains(u"trois.txt"); }, 5000));
    for (const char* invalid : {"notes.txt", "lf.txt", "bom.txt", "deux.txt", "mixte.txt"})
        QVERIFY2(!offered().contains(QLatin1String(invalid)), invalid);

    const QString path = sequences_ + QStringLiteral("/nouveau.txt");
    writeFile(path, "pas encore");
    QTest::qWait(300);
    QVERIFY(!offered().contains(u"nouveau.txt"));
    writeFile(path, sequenceFileOf({0x00F})); // rewritten in place: the folder does not change
    QVERIFY(QTest::qWaitFor([&] { return offered().contains(u"nouveau.txt"); }, 5000));
    writeFile(path, sequenceFileOf({0x00F}) + "0000");
    QVERIFY(QTest::qWaitFor([&] { return !offered().contains(u"nouveau.txt"); }, 5000));
    writeFile(path, sequenceFileOf({0x00F}));
    QVERIFY(QTest::qWaitFor([&] { return offered().contains(u"nouveau.txt"); }, 5000));

    const QString choice = topic("b1", QStringLiteral("sequence/choice/state"));
    probe_->publish(topic("b1", QStringLiteral("sequence/choice/set")), "nouveau.txt");
    QVERIFY(probe_->waitFor(choice, "nouveau.txt"));
    QVERIFY(QFile::remove(path));
    QVERIFY(QTest::qWaitFor([&] { return !offered().contains(u"nouveau.txt"); }, 5000));
    QVERIFY(probe_->waitFor(choice, "None"));
    QVERIFY(offered().contains(u"trois.txt"));
}

void MqttRunTest::staleDocumentsWithdrawn_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("key");
    // The two buttons each file had before the select, for a file still there and one gone.
    QTest::newRow("old play button") << "button"
                                     << "jouer_trois_txt_1a2b3c4d";
    QTest::newRow("old stop button") << "button"
                                     << "arreter_trois_txt_1a2b3c4d";
    QTest::newRow("button of a file gone") << "button"
                                           << "jouer_ancien_txt_5e6f7a8b";
    QTest::newRow("entity no longer made") << "sensor"
                                           << "autre";
}

// What the broker holds of the board's documents and this run does not publish is withdrawn,
// so that an upgrade leaves no stale entity in Home Assistant.
void MqttRunTest::staleDocumentsWithdrawn() {
    QFETCH(QString, component);
    QFETCH(QString, key);
    QStringList topics;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !(topics = probe_->topicsMatching(QRegularExpression(
                         "^homeassistant/switch/ondavel_b1[A-Za-z0-9_-]*/voie_1/config$")))
                        .isEmpty();
        },
        5000));
    const QString node = topics.front().section(u'/', 2, 2);
    const QString stale = QStringLiteral("homeassistant/%1/%2/%3/config").arg(component, node, key);
    probe_->publish(stale, R"({"name": "Jouer trois.txt"})", true);
    QVERIFY(probe_->waitFor(stale, QByteArray()));
}

// A file chosen in the select and played by "Jouer", stopped by "Arrêter", each through the
// topics and payloads their documents give, as Home Assistant sends them.
void MqttRunTest::selectPlaysTheChosenFile() {
    VirtualBoard board;
    const QString folder = dir_.filePath(QStringLiteral("choisis"));
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/groupe.txt"), sequenceFileOf({0x001, 0x003}));
    writeFile(folder + QStringLiteral("/relais.txt"), sequenceFileOf({0x001, 0x002}));
    QList<int> steps = {0x001};
    for (int i = 1; i < 20; ++i)
        steps << (i % 2 ? 0x004 : 0x008);
    writeFile(folder + QStringLiteral("/lent.txt"), sequenceFileOf(steps));
    writeFile(folder + QStringLiteral("/notes.txt"), "des notes\n");
    writeFile(dir_.filePath(QStringLiteral("choix.ini")),
              "[groupes]\nmoteur=1,2\n[securite]\ntemps_mort=80\nrepli=200\n");
    const QStringList arguments = {"-p",
                                   board.portPath(),
                                   "--id",
                                   "se",
                                   "--broker",
                                   broker_.address(),
                                   "--sequences",
                                   folder,
                                   "--initial",
                                   "000",
                                   "--profile",
                                   dir_.filePath(QStringLiteral("choix.ini")),
                                   "--discovery-prefix",
                                   "hase"};
    auto daemon = std::make_unique<Daemon>(arguments);
    const QString base = QStringLiteral("ondavel/se/");
    QVERIFY2(probe_->waitFor(base + "status", "online"), daemon->log());
    const auto document = [&](const char* pattern) {
        const QRegularExpression name(
            QStringLiteral("^hase/%1/config$").arg(QLatin1String(pattern)));
        QStringList topics;
        const bool published = QTest::qWaitFor(
            [&] {
                topics = probe_->topicsMatching(name);
                return topics.size() == 1 && !probe_->last(topics.front()).isEmpty();
            },
            5000);
        return published ? objectOf(probe_->last(topics.front())) : QJsonObject();
    };
    const QJsonObject select = document("select/[^/]+/sequence");
    const QJsonObject play = document("button/[^/]+/jouer");
    const QJsonObject stop = document("button/[^/]+/arreter");
    QVERIFY(!select.isEmpty() && !play.isEmpty() && !stop.isEmpty());
    // Only what the profile lets play.
    QCOMPARE(optionsOf(QJsonDocument(select).toJson()), (QStringList{"lent.txt", "relais.txt"}));

    const auto press = [&](const QJsonObject& button) {
        probe_->publish(button.value(u"command_topic").toString(),
                        button.value(u"payload_press").toString().toUtf8());
    };
    const QString errors = base + "error";
    const QString chosen = select.value(u"state_topic").toString();
    const QString state = base + "sequence/state";
    board.clearFrames();

    // Nothing chosen, or a file the select does not offer: refused, nothing sent.
    press(play);
    QVERIFY(probe_->waitForNew(errors, 0));
    QCOMPARE(objectOf(probe_->last(errors)).value(u"error").toString(),
             "aucune séquence choisie : choisissez-en une dans « Séquence » "
             "(ondavel/se/sequence/choice/set) avant « Jouer »");
    probe_->publish(select.value(u"command_topic").toString(), "groupe.txt");
    QVERIFY(probe_->waitForNew(errors, 1));
    QVERIFY(objectOf(probe_->last(errors))
                .value(u"error")
                .toString()
                .startsWith(u"« groupe.txt » n'est pas une séquence proposée"));
    QVERIFY(probe_->waitFor(chosen, "None"));
    QTest::qWait(100);
    QCOMPARE(board.frameCount(), 0);

    // Chosen and played: its steps (the dead time between the two outputs of the group), then
    // the safe value; the state's attributes say where the play is, then how it ended.
    probe_->publish(select.value(u"command_topic").toString(), "relais.txt");
    QVERIFY(probe_->waitFor(chosen, "relais.txt"));
    press(play);
    QVERIFY(QTest::qWaitFor(
        [&] { return objectOf(probe_->last(state)).value(u"playing").toBool(); }, 5000));
    const QJsonObject playing = objectOf(probe_->last(state));
    QCOMPARE(playing.value(u"file").toString(), "relais.txt");
    QCOMPARE(playing.value(u"pass").toInt(), 1);
    QVERIFY(playing.value(u"step").toInt() >= 1);
    QVERIFY(!playing.contains(u"ended") && !playing.contains(u"figures"));
    QVERIFY(
        QTest::qWaitFor([&] { return objectOf(probe_->last(state)).contains(u"figures"); }, 10000));
    const QJsonObject ended = objectOf(probe_->last(state));
    QCOMPARE(ended.value(u"playing").toBool(), false);
    QCOMPARE(ended.value(u"file").toString(), "relais.txt");
    QCOMPARE(ended.value(u"ended").toString(), "terminée");
    QCOMPARE(ended.value(u"figures").toObject().value(u"steps").toInt(), 2);
    QCOMPARE(board.frames(),
             (QList<QByteArray>{frameOf(0x001), frameOf(0x000), frameOf(0x002), frameOf(0x200)}));

    // Another chosen, played, and stopped by "Arrêter" after its first step.
    board.clearFrames();
    probe_->publish(select.value(u"command_topic").toString(), "lent.txt");
    QVERIFY(probe_->waitFor(chosen, "lent.txt"));
    press(play);
    // Voie 2 went off with the safe value just before: Voie 1 waits the dead time behind an
    // off-frame.
    QVERIFY(QTest::qWaitFor([&] { return board.frames().contains(frameOf(0x001)); }, 5000));
    press(stop);
    QVERIFY(QTest::qWaitFor(
        [&] { return objectOf(probe_->last(state)).value(u"ended").toString() == u"arrêtée"; },
        5000));
    QCOMPARE(objectOf(probe_->last(state)).value(u"file").toString(), "lent.txt");
    QCOMPARE(board.frames().last(), frameOf(0x200));
    const int atStop = board.frameCount();
    QVERIFY2(atStop <= 4, qPrintable(QString::number(atStop)));
    QTest::qWait(1200);
    QCOMPARE(board.frameCount(), atStop);
    QCOMPARE(daemon->terminate(), 0);

    // The choice outlives the daemon: the broker keeps it, the next run takes it back.
    board.clearFrames();
    daemon = std::make_unique<Daemon>(arguments);
    QVERIFY2(probe_->waitFor(base + "status", "online"), daemon->log());
    press(play);
    QVERIFY(QTest::qWaitFor(
        [&] { return objectOf(probe_->last(state)).value(u"playing").toBool(); }, 5000));
    QCOMPARE(objectOf(probe_->last(state)).value(u"file").toString(), "lent.txt");
    QCOMPARE(probe_->last(chosen), "lent.txt");
    QCOMPARE(daemon->terminate(), 0);
}

void MqttRunTest::playRefusedWithTheCheckVerdict_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("lines ended by LF") << "lf.txt";
    QTest::newRow("a byte-order mark") << "bom.txt";
    QTest::newRow("a 2") << "deux.txt";
    QTest::newRow("CRLF and LF mixed") << "mixte.txt";
}

// `sequence/play` refuses a file with the words `ondavel-cli check` gives for it.
void MqttRunTest::playRefusedWithTheCheckVerdict() {
    QFETCH(QString, file);
    QProcess check;
    check.setWorkingDirectory(sequences_);
    check.start(QStringLiteral(ONDAVEL_CLI), {QStringLiteral("check"), file});
    QVERIFY(check.waitForFinished(10000));
    QCOMPARE(check.exitCode(), 3);
    const QString said = QString::fromUtf8(check.readAllStandardError()).trimmed();
    const QString prefix = QStringLiteral("ondavel-cli : %1 : ").arg(file);
    QVERIFY2(said.startsWith(prefix), qPrintable(said));

    const QString errors = topic("b1", QStringLiteral("error"));
    const int errorsBefore = probe_->count(errors);
    probe_->publish(topic("b1", QStringLiteral("sequence/play")),
                    QStringLiteral(R"({"file": "%1"})").arg(file).toUtf8());
    QVERIFY(probe_->waitForNew(errors, errorsBefore));
    QCOMPARE(objectOf(probe_->last(errors)).value(u"error").toString(),
             QStringLiteral("fichier « %1 » refusé : %2").arg(file, said.mid(prefix.size())));
}

// A second daemon under a name another one holds on the same broker says so and ends, before
// it touches the board or any topic of the name: no "offline" left for the first, no button of
// the first removed, the first not pushed off the broker.
void MqttRunTest::secondDaemonWithTheSameId() {
    const QRegularExpression buttons(QStringLiteral("^homeassistant/button/ondavel_b1"));
    QVERIFY(QTest::qWaitFor([&] { return !probe_->topicsMatching(buttons).isEmpty(); }, 5000));
    QStringList buttonsBefore = probe_->topicsMatching(buttons);
    buttonsBefore.removeIf([&](const QString& button) { return probe_->last(button).isEmpty(); });
    const QString status = topic("b1", QStringLiteral("status"));
    const int statusBefore = probe_->count(status);
    const int stateBefore = probe_->count(topic("b1", QStringLiteral("value/state")));
    VirtualBoard other;

    // Without --sequences: once started, it would remove every button of the first.
    Daemon second({QStringLiteral("-p"), other.portPath(), QStringLiteral("--id"),
                   QStringLiteral("b1"), QStringLiteral("--broker"), broker_.address(),
                   QStringLiteral("--final"), QStringLiteral("000")});
    QVERIFY(second.waitForEnd(10000));
    QCOMPARE(second.exitCode(), 8);
    const QString log = QString::fromUtf8(second.log());
    QVERIFY2(log.contains(QStringLiteral("le nom « b1 » est déjà pris sur le broker %1 : un autre "
                                         "ondavel-mqtt (processus %2 sur ")
                              .arg(broker_.address())
                              .arg(daemon1_->processId())),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("publie sous ondavel/b1/ ; arrêtez-le ou donnez un autre "
                                         "--id")),
             qPrintable(log));

    sendAndAwait("0A5"); // the first still drives its board, on the broker all along
    QTest::qWait(300);
    QCOMPARE(probe_->count(status), statusBefore);
    QCOMPARE(probe_->last(status), QByteArray("online"));
    QCOMPARE(probe_->count(topic("b1", QStringLiteral("value/state"))), stateBefore + 1);
    for (const QString& button : buttonsBefore)
        QVERIFY2(!probe_->last(button).isEmpty(), qPrintable(button));
    QCOMPARE(other.frameCount(), 0);
}

// A status left retained by no daemon (a broker that lost the last will) is no claim: nobody
// answers the ping, and the name is taken after a few seconds.
void MqttRunTest::statusLeftBehindDoesNotHoldTheName() {
    const QString status = QStringLiteral("ondavel/b7/status");
    probe_->publish(status, "online", true);
    QVERIFY(probe_->waitFor(status, "online"));
    const int statusBefore = probe_->count(status);
    VirtualBoard board;
    Daemon daemon({QStringLiteral("-p"), board.portPath(), QStringLiteral("--id"),
                   QStringLiteral("b7"), QStringLiteral("--broker"), broker_.address(),
                   QStringLiteral("--no-discovery")});
    QVERIFY(probe_->waitForNew(status, statusBefore, 10000));
    QVERIFY(probe_->waitFor(status, "sorties inconnues"));
    QVERIFY(QString::fromUtf8(daemon.log()).contains(u"aucun démon ne répond"));
    probe_->publish(QStringLiteral("ondavel/b7/value/set"), "123");
    QVERIFY(board.waitForFrames(1, 5000));
    QCOMPARE(daemon.terminate(), 0);
    QVERIFY(probe_->waitFor(status, "offline"));
}

// Two daemons of one name started at the same moment both find the name free: one keeps it,
// the other ends with 8, and the marker left on the broker names the one that stays.
void MqttRunTest::twoDaemonsStartedTogether() {
    VirtualBoard boardA;
    VirtualBoard boardB;
    const auto arguments = [&](const VirtualBoard& board) {
        return QStringList{QStringLiteral("-p"),
                           board.portPath(),
                           QStringLiteral("--id"),
                           QStringLiteral("b8"),
                           QStringLiteral("--broker"),
                           broker_.address(),
                           QStringLiteral("--no-discovery")};
    };
    Daemon a(arguments(boardA));
    Daemon b(arguments(boardB));
    QVERIFY(QTest::qWaitFor([&] { return !a.isRunning() || !b.isRunning(); }, 15000));
    QTest::qWait(2000);
    QVERIFY2(a.isRunning() != b.isRunning(), "exactly one of them stays");
    Daemon& loser = a.isRunning() ? b : a;
    Daemon& winner = a.isRunning() ? a : b;
    QVERIFY(loser.waitForEnd(1000));
    QCOMPARE(loser.exitCode(), 8);

    MqttProbe reader(broker_.port(), QStringLiteral("b8-reader"));
    QVERIFY(reader.waitConnected());
    QVERIFY(reader.waitFor(QStringLiteral("ondavel/b8/status"), "sorties inconnues"));
    QVERIFY(QTest::qWaitFor([&] { return reader.has(QStringLiteral("ondavel/b8/owner")); }, 5000));
    QCOMPARE(objectOf(reader.last(QStringLiteral("ondavel/b8/owner"))).value(u"pid").toInteger(),
             winner.processId());
    QCOMPARE(winner.terminate(), 0);
}

void MqttRunTest::settingsCheckedBeforeStart_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such sequences folder")
        << QStringList{"--sequences", "%DIR%/absent"}
        << "ondavel-mqtt : --sequences « %DIR%/absent » : fichier ou dossier introuvable\n";
    QTest::newRow("sequences folder is a file")
        << QStringList{"--sequences", "%DIR%/outside.txt"}
        << "ondavel-mqtt : --sequences « %DIR%/outside.txt » : n'est pas un dossier\n";
    QTest::newRow("no such records folder")
        << QStringList{"--records", "%DIR%/absent"}
        << "ondavel-mqtt : --records « %DIR%/absent » : fichier ou dossier introuvable\n";
    QTest::newRow("records folder is a file")
        << QStringList{"--records", "%DIR%/outside.txt"}
        << "ondavel-mqtt : --records « %DIR%/outside.txt » : n'est pas un dossier\n";
    QTest::newRow("no such TLS authority")
        << QStringList{"--tls-ca", "/nonexistent"}
        << "ondavel-mqtt : --tls-ca « /nonexistent » : fichier ou dossier introuvable\n";
    QTest::newRow("TLS authority is a folder")
        << QStringList{"--tls-ca", "%DIR%"}
        << "ondavel-mqtt : --tls-ca « %DIR% » : est un dossier, pas un certificat\n";
    QTest::newRow("no such password file")
        << QStringList{"--username", "u", "--password-file", "%DIR%/absent"}
        << "ondavel-mqtt : --password-file : le fichier « %DIR%/absent » ne se lit pas : fichier "
           "ou dossier introuvable\n";
    const QString overlap = "ondavel-mqtt : --records « %1 » et --sequences « %2 » se recouvrent : "
                            "un relevé pourrait prendre la place d'une séquence ; donnez deux "
                            "dossiers séparés\n";
    QTest::newRow("records in the sequences' folder")
        << QStringList{"--sequences", "%DIR%/sequences", "--records", "%DIR%/sequences/"}
        << overlap.arg("%DIR%/sequences/", "%DIR%/sequences");
    QTest::newRow("records inside the sequences' folder")
        << QStringList{"--sequences", "%DIR%/sequences", "--records", "%DIR%/sequences/releves"}
        << overlap.arg("%DIR%/sequences/releves", "%DIR%/sequences");
    QTest::newRow("sequences inside the records' folder")
        << QStringList{"--sequences", "%DIR%/sequences", "--records", "%DIR%"}
        << overlap.arg("%DIR%", "%DIR%/sequences");
    QTest::newRow("--initial breaks a group")
        << QStringList{"--profile", "%DIR%/groupes-depart.ini", "--initial", "003"}
        << "ondavel-mqtt : valeur de départ (--initial) 003 refusée : Voie 1 et Voie 2 sont du "
           "même groupe\n";
    QTest::newRow("--final breaks a group")
        << QStringList{"--profile", "%DIR%/groupes-depart.ini", "--final", "300"}
        << "ondavel-mqtt : valeur finale (--final) 300 refusée : Voie 9 et Voie 10 sont du même "
           "groupe\n";
    QTest::newRow("password file is a folder")
        << QStringList{"--username", "u", "--password-file", "%DIR%"}
        << "ondavel-mqtt : --password-file : le fichier « %DIR% » ne se lit pas : c'est un "
           "dossier\n";
}

// A file or folder the settings name that is not there ends the daemon at once, with its name,
// before the port or the broker is touched.
void MqttRunTest::settingsCheckedBeforeStart() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%DIR%"), dir_.path());
    message.replace(QStringLiteral("%DIR%"), dir_.path());

    VirtualBoard board;
    MqttBroker silent; // never started: the daemon must not wait for it
    Daemon daemon(QStringList{QStringLiteral("-p"), board.portPath(), QStringLiteral("--broker"),
                              silent.address(), QStringLiteral("--id"), QStringLiteral("b9")} +
                  arguments);
    QVERIFY(daemon.waitForEnd(5000));
    QCOMPARE(daemon.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(daemon.log()), message);
    QCOMPARE(board.frameCount(), 0);
}

void MqttRunTest::boardKeptBeforeTheBrokerAnswers_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM: a stop asked for") << int(SIGTERM) << "SIGTERM" << 0;
    QTest::newRow("SIGHUP: the terminal lost") << int(SIGHUP) << "SIGHUP" << 129;
}

// Before the broker has said whether the name is free, no command is taken, but the board is
// already the daemon's: it gets --initial at once, its maximum on-times are kept, and a signal
// ends the daemon with its --final value and the code it has after a run.
void MqttRunTest::boardKeptBeforeTheBrokerAnswers() {
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    VirtualBoard board;
    MqttBroker silent; // never started: the name is never known
    writeFile(dir_.filePath(QStringLiteral("heater.ini")), "[securite]\nduree_max_3=300\n");
    Daemon daemon({QStringLiteral("-p"), board.portPath(), QStringLiteral("--broker"),
                   silent.address(), QStringLiteral("--id"), QStringLiteral("b8"),
                   QStringLiteral("--profile"), dir_.filePath(QStringLiteral("heater.ini")),
                   QStringLiteral("--initial"), QStringLiteral("005"), QStringLiteral("--final"),
                   QStringLiteral("100"), QStringLiteral("--verbose")});
    QVERIFY2(board.waitForFrames(2, 5000), daemon.log().constData());
    QCOMPARE(board.frames(), framesOf({0x005, 0x001}));
    // Counted from the write, as the rules count it: the board may read the first frame late.
    QVERIFY(board.frameTime(1) - board.frameTime(0) >= std::chrono::milliseconds(250));
    QCOMPARE(daemon.stop(signalNumber), exitCode);
    const QString log = QString::fromUtf8(daemon.log());
    QVERIFY2(log.contains(name + QStringLiteral(" reçu avant que le nom soit pris")),
             qPrintable(log));
    QVERIFY2(board.waitForFrames(3, 2000), qPrintable(log));
    QCOMPARE(board.frames(), framesOf({0x005, 0x001, 0x100}));
}

// A daemon started before its broker connects once the broker is there, takes commands, and at
// SIGTERM sends its --final value, says "offline" and ends with 0.
void MqttRunTest::brokerLateAtStartAndEndBySigterm() {
    MqttBroker late;
    VirtualBoard board;
    Daemon daemon({QStringLiteral("-p"), board.portPath(), QStringLiteral("--id"),
                   QStringLiteral("b3"), QStringLiteral("--broker"), late.address(),
                   QStringLiteral("--final"), QStringLiteral("000"),
                   QStringLiteral("--no-discovery")});
    QTest::qWait(1500); // a first attempt or two fail
    QVERIFY(late.start());
    MqttProbe probe(late.port(), QStringLiteral("late-probe"));
    QVERIFY(probe.waitConnected());
    QVERIFY2(probe.waitFor(QStringLiteral("ondavel/b3/status"), "sorties inconnues", 10000),
             daemon.log());
    QVERIFY(probe.topicsMatching(QRegularExpression("^homeassistant/")).isEmpty());

    probe.publish(QStringLiteral("ondavel/b3/value/set"), "3FF");
    QVERIFY(board.waitForFrames(1, 5000));
    QVERIFY(probe.waitFor(QStringLiteral("ondavel/b3/value/state"), "3FF"));

    // A command left retained runs once, when it is published, and not again at each
    // reconnection.
    probe.publish(QStringLiteral("ondavel/b3/voie/4/set"), "TOGGLE", true);
    QVERIFY(board.waitForFrames(2, 5000));
    QCOMPARE(board.frames().last(), frameOf(0x3F7));
    const int statusBefore = probe.count(QStringLiteral("ondavel/b3/status"));
    QVERIFY(pushOff(late.port(), QStringLiteral("ondavel-b3")));
    QVERIFY(probe.waitForNew(QStringLiteral("ondavel/b3/status"), statusBefore, 10000));
    QVERIFY(probe.waitFor(QStringLiteral("ondavel/b3/status"), "online"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return objectOf(probe.last(QStringLiteral("ondavel/b3/error")))
                .value(u"error")
                .toString()
                .contains(u"retenue");
        },
        5000));
    QCOMPARE(board.frameCount(), 2);

    QCOMPARE(daemon.terminate(), 0);
    QVERIFY(board.waitForFrames(3, 2000));
    QCOMPARE(board.frames().last(), frameOf(0x000));
    QVERIFY(probe.waitFor(QStringLiteral("ondavel/b3/status"), "offline"));
}

std::unique_ptr<Daemon> MqttRunTest::startDaemon(const QString& port, const QString& id,
                                                 const QStringList& more) const {
    return std::make_unique<Daemon>(QStringList{QStringLiteral("-p"), port, QStringLiteral("--id"),
                                                id, QStringLiteral("--broker"), broker_.address(),
                                                QStringLiteral("--sequences"), sequences_,
                                                QStringLiteral("--no-discovery")} +
                                    more);
}

// "online" while the board answers, "pas de réponse" from the first frame it leaves unanswered
// (a port where no board listens) until it answers again.
void MqttRunTest::statusFollowsTheBoard() {
    VirtualBoard board;
    board.setAnswer({});
    const auto daemon = startDaemon(board.portPath(), QStringLiteral("s1"));
    const QString status = QStringLiteral("ondavel/s1/status");
    const QString errors = QStringLiteral("ondavel/s1/error");
    QVERIFY2(probe_->waitFor(status, "sorties inconnues"), daemon->log());

    const int errorsBefore = probe_->count(errors);
    probe_->publish(QStringLiteral("ondavel/s1/value/set"), "001");
    QVERIFY(board.waitForFrames(1, 5000));
    QVERIFY(probe_->waitFor(status, "pas de réponse"));
    QVERIFY(probe_->waitForNew(errors, errorsBefore));
    QVERIFY2(objectOf(probe_->last(errors))
                 .value(u"error")
                 .toString()
                 .startsWith(u"la carte n'a pas répondu à la valeur 001 en 600 ms"),
             probe_->last(errors));
    QCOMPARE(probe_->last(QStringLiteral("ondavel/s1/value/state")), QByteArray("None"));

    board.setAnswer("U");
    probe_->publish(QStringLiteral("ondavel/s1/value/set"), "002");
    QVERIFY(probe_->waitFor(status, "online"));
    QVERIFY(probe_->waitFor(QStringLiteral("ondavel/s1/value/state"), "002"));
    QCOMPARE(daemon->terminate(), 0);
}

void MqttRunTest::initialValue_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QByteArray>("valueState"); // "None": unknown
    QTest::addColumn<int>("channel3On");        // its frame; -1: refused

    QTest::newRow("without --initial: outputs unknown, a channel refused")
        << "n1" << QStringList{} << QByteArray("U") << QByteArray("sorties inconnues")
        << QList<int>{} << QByteArray("None") << -1;
    QTest::newRow("--initial: sent at once, then the states are known")
        << "n2" << QStringList{"--initial", "001"} << QByteArray("U") << QByteArray("online")
        << QList<int>{0x001} << QByteArray("001") << 0x005;
    QTest::newRow("the profile's start value: sent once, then the states are known")
        << "n4" << QStringList{"--profile", "%DIR%/depart.ini"} << QByteArray("U")
        << QByteArray("online") << QList<int>{0x001} << QByteArray("001") << 0x005;
    // A port where nothing answers never looks like a board.
    QTest::newRow("--initial on a silent port: never online")
        << "n3" << QStringList{"--initial", "001"} << QByteArray() << QByteArray("pas de réponse")
        << QList<int>{0x001} << QByteArray("None") << 0;
}

void MqttRunTest::initialValue() {
    QFETCH(QString, id);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, status);
    QFETCH(QList<int>, frames);
    QFETCH(QByteArray, valueState);
    QFETCH(int, channel3On);

    VirtualBoard board;
    board.setAnswer(answer);
    options.replaceInStrings(QStringLiteral("%DIR%"), dir_.path());
    const auto daemon = startDaemon(board.portPath(), id, options);
    const QString base = QStringLiteral("ondavel/%1/").arg(id);
    QVERIFY2(probe_->waitFor(base + "status", status), daemon->log());
    QTest::qWait(300); // anything more it would say
    QCOMPARE(probe_->last(base + "status"), status);
    // Before the board answers, the port may be said missing; never online.
    const QList<QByteArray> said = probe_->payloads(base + "status");
    QCOMPARE(said.count("online"), status == "online" ? 1 : 0);
    QCOMPARE(board.frames(), framesOf(frames));
    QCOMPARE(probe_->last(base + "value/state"), valueState);
    // Unknown states are said so, so that none kept from an earlier run stands.
    QVERIFY(probe_->has(base + "voie/1/state"));
    QCOMPARE(probe_->last(base + "voie/1/state"), QByteArray(valueState == "None" ? "None" : "ON"));
    if (channel3On == 0)
        return;

    const int errorsBefore = probe_->count(base + "error");
    probe_->publish(base + "voie/3/set", "ON");
    if (channel3On < 0) {
        QVERIFY(probe_->waitForNew(base + "error", errorsBefore));
        QCOMPARE(objectOf(probe_->last(base + "error")).value(u"error").toString(),
                 "les sorties de la carte ne sont pas encore connues : envoyez d'abord une "
                 "valeur entière sur " +
                     base + "value/set (ou démarrez le démon avec --initial)");
        // A whole value is taken as ever, and the channels follow it.
        probe_->publish(base + "value/set", "0F0");
        QVERIFY(probe_->waitFor(base + "value/state", "0F0"));
        QVERIFY(probe_->waitFor(base + "status", "online"));
        QCOMPARE(board.frames(), framesOf({0x0F0}));
        return;
    }
    QVERIFY(probe_->waitFor(base + "voie/3/state", "ON"));
    QCOMPARE(board.frames(), framesOf(frames + QList<int>{channel3On}));
}

// A board that came back gets the --initial value, not whatever it held before it went.
void MqttRunTest::initialValueAfterReopening() {
    auto board = std::make_unique<VirtualBoard>();
    const QString link = dir_.filePath(QStringLiteral("board-initial"));
    QVERIFY(QFile::link(board->portPath(), link));
    const auto daemon = startDaemon(link, QStringLiteral("r1"), {"--initial", "000"});
    const QString status = QStringLiteral("ondavel/r1/status");
    QVERIFY2(probe_->waitFor(status, "online"), daemon->log());
    probe_->publish(QStringLiteral("ondavel/r1/value/set"), "155");
    QVERIFY(probe_->waitFor(QStringLiteral("ondavel/r1/value/state"), "155"));
    QCOMPARE(board->frames(), framesOf({0x000, 0x155}));

    QVERIFY(QFile::remove(link));
    board.reset();
    QVERIFY(probe_->waitFor(status, "port perdu"));
    QVERIFY2(!objectOf(probe_->last(QStringLiteral("ondavel/r1/error")))
                  .value(u"error")
                  .toString()
                  .contains(u'('),
             probe_->last(QStringLiteral("ondavel/r1/error")));
    board = std::make_unique<VirtualBoard>();
    QVERIFY(QFile::link(board->portPath(), link));
    QVERIFY(probe_->waitFor(status, "online", 10000));
    QVERIFY(probe_->waitFor(QStringLiteral("ondavel/r1/value/state"), "000"));
    QCOMPARE(board->frames(), framesOf({0x000}));
    QCOMPARE(daemon->terminate(), 0);
}

void MqttRunTest::endsSendTheFinalValue_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("end"); // "stop", or a signal's name
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("lastFrame");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("ended"); // sequence/state's word for it; empty: not looked at

    QTest::newRow("sequence/stop: the play's final value")
        << "f1"
        << "stop" << QStringList{} << 0x000 << 0 << "arrêtée";
    // A closed terminal, as the README's example started by hand.
    QTest::newRow("SIGHUP: the play's final value, offline, 129")
        << "f2"
        << "SIGHUP" << QStringList{} << 0x000 << 129 << "";
    QTest::newRow("SIGTERM with a safe value: the play's own final value")
        << "f4"
        << "SIGTERM" << QStringList{"--profile", dir_.filePath(QStringLiteral("repli.ini"))}
        << 0x000 << 0 << "";
    QTest::newRow("SIGTERM with --final: the daemon's")
        << "f3"
        << "SIGTERM" << QStringList{"--final", "3FF"} << 0x3FF << 0 << "";
}

void MqttRunTest::endsSendTheFinalValue() {
    QFETCH(QString, id);
    QFETCH(QString, end);
    QFETCH(QStringList, options);
    QFETCH(int, lastFrame);
    QFETCH(int, exitCode);
    QFETCH(QString, ended);

    VirtualBoard board;
    const auto daemon = startDaemon(board.portPath(), id, options);
    const QString base = QStringLiteral("ondavel/%1/").arg(id);
    QVERIFY2(probe_->waitFor(base + "status", "sorties inconnues"), daemon->log());
    probe_->publish(base + "sequence/play",
                    R"({"file": "long.txt", "step": 200, "loop": true, "final": "000"})");
    QVERIFY(board.waitForFrames(2, 5000));
    if (end == u"stop") {
        probe_->publish(base + "sequence/stop", {});
        QVERIFY(board.waitForFrames(3, 5000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return objectOf(probe_->last(base + "sequence/state")).value(u"ended").toString() ==
                       ended;
            },
            5000));
        QTest::qWait(500); // more than a step: nothing more goes out
        QCOMPARE(daemon->terminate(), exitCode);
    } else {
        QCOMPARE(daemon->stop(end == u"SIGHUP" ? SIGHUP : SIGTERM), exitCode);
        QVERIFY(probe_->waitFor(base + "status", "offline"));
    }
    const QList<QByteArray> frames = board.frames();
    QCOMPARE(frames.last(), frameOf(lastFrame));
    // The steps before it, in order, each whole.
    for (int i = 0; i + 1 < frames.size(); ++i)
        QCOMPARE(frames[i], frameOf(i % 20 + 1));
}

// A port another program holds is named with its lock, in the words ondavel-cli has for it.
void MqttRunTest::busyPortSaidAsTheCommandLineSaysIt() {
    VirtualBoard board;
    BoardSession holder;
    holder.settings().port = board.portPath();
    QVERIFY(!holder.open());
    const auto daemon = startDaemon(board.portPath(), QStringLiteral("busy"));
    QVERIFY(probe_->waitFor(QStringLiteral("ondavel/busy/status"), "port perdu"));
    // Said before the broker is reached: the log has it.
    QByteArray log;
    const bool logged =
        QTest::qWaitFor([&] { return (log += daemon->log()).contains("occupé"); }, 5000);
    QVERIFY2(logged, log.constData());
    const QString said = QString::fromUtf8(log);
    QVERIFY2(said.contains("le port " + board.portPath() +
                           " est occupé par un autre programme : fermez-le") &&
                 said.contains(u" ; nouvel essai toutes les 2 s") && !said.contains(u"code"),
             qPrintable(said));
}

// One daemon with a profile: the switches and retained topics carry the names, a grouped
// command goes out as two frames the dead time apart, what the rules refuse is said on `error`
// with nothing sent, an output is turned off at its maximum and said so, and the safe value
// ends a play and the daemon.
void MqttRunTest::boardProfileFollowed() {
    VirtualBoard board;
    board.answerAheadOfOrdinaryWork(); // the gaps are read at the board, as a real one reads
    const QString folder = dir_.filePath(QStringLiteral("profiled"));
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/groupe.txt"), sequenceFileOf({0x001, 0x003}));
    writeFile(folder + QStringLiteral("/relais.txt"), sequenceFileOf({0x001, 0x002}));
    writeFile(dir_.filePath(QStringLiteral("p.ini")),
              "[voies]\n1=Avant\n2=Arrière\n3=Moteur\n[groupes]\nmoteur=1,2\n[securite]\n"
              "temps_mort=80\nduree_max_3=300\nrepli=200\n");
    Daemon daemon({"-p", board.portPath(), "--id", "pr", "--broker", broker_.address(),
                   "--sequences", folder, "--discovery-prefix", "hapr", "--initial", "000",
                   "--profile", dir_.filePath(QStringLiteral("p.ini"))});
    const QString base = QStringLiteral("ondavel/pr/");
    QVERIFY2(probe_->waitFor(base + "status", "online"), daemon.log());
    QVERIFY(probe_->waitFor(base + "voie/3/name", "Moteur"));
    QVERIFY(!probe_->has(base + "voie/4/name"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !probe_->topicsMatching(QRegularExpression("^hapr/switch/.*voie_3/config$")).isEmpty(),
        5000);
    const QString switch3 =
        probe_->topicsMatching(QRegularExpression("^hapr/switch/.*voie_3/config$")).front();
    QCOMPARE(objectOf(probe_->last(switch3)).value(u"name").toString(), "Voie 3 (Moteur)");

    // The motor forward, then backward: off, the dead time, on.
    probe_->publish(base + "value/set", "001");
    QVERIFY(probe_->waitFor(base + "value/state", "001"));
    board.clearFrames();
    probe_->publish(base + "voie/2/set", "ON");
    QVERIFY(probe_->waitFor(base + "value/state", "002"));
    QCOMPARE(board.frames(), (QList<QByteArray>{frameOf(0x000), frameOf(0x002)}));
    QVERIFY(board.frameTime(1) - board.frameTime(0) >= std::chrono::milliseconds(80));

    // Refused, nothing sent.
    board.clearFrames();
    const int errors = probe_->count(base + "error");
    probe_->publish(base + "value/set", "003");
    QVERIFY(probe_->waitForNew(base + "error", errors));
    QCOMPARE(objectOf(probe_->last(base + "error")).value(u"error").toString(),
             "Voie 1 et Voie 2 sont du même groupe");
    probe_->publish(base + "sequence/play", R"({"file": "groupe.txt", "step": 200})");
    QVERIFY(probe_->waitForNew(base + "error", errors + 1));
    QCOMPARE(objectOf(probe_->last(base + "error")).value(u"error").toString(),
             "séquence « groupe.txt » refusée : Pas 2 : Voie 1 et Voie 2 sont du même groupe");
    QTest::qWait(100);
    QCOMPARE(board.frameCount(), 0);

    // The heater's maximum, said once.
    probe_->publish(base + "value/set", "004");
    QVERIFY(probe_->waitForNew(base + "error", errors + 2, 3000));
    QCOMPARE(objectOf(probe_->last(base + "error")).value(u"error").toString(),
             "Voie 3 éteinte au bout de sa durée maximale (300 ms)");
    QVERIFY(probe_->waitFor(base + "value/state", "000"));
    QVERIFY(board.frameTime(1) - board.frameTime(0) >=
            std::chrono::milliseconds(300) - VirtualBoard::ReadingDelay);

    // A play's end, then the daemon's: the safe value.
    board.clearFrames();
    probe_->publish(base + "sequence/play", R"({"file": "relais.txt", "step": 200})");
    QVERIFY(QTest::qWaitFor(
        [&] {
            return objectOf(probe_->last(base + "sequence/state")).value(u"ended").toString() ==
                   u"terminée";
        },
        5000));
    QCOMPARE(board.frames().last(), frameOf(0x200));
    QVERIFY(board.frames().contains(frameOf(0x002)));
    probe_->publish(base + "value/set", "001");
    QVERIFY(probe_->waitFor(base + "value/state", "001"));
    QCOMPARE(daemon.terminate(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(board.frames().last(), frameOf(0x200), 2000);
}

// Toggles come faster than the board answers: each toggles what the one before left, so an even
// number of them leaves the output as it was, and every frame differs from the one before.
void MqttRunTest::togglesTakenInTurn() {
    VirtualBoard board;
    const auto daemon = startDaemon(board.portPath(), QStringLiteral("t1"), {"--initial", "000"});
    const QString base = QStringLiteral("ondavel/t1/");
    QVERIFY2(probe_->waitFor(base + "value/state", "000"), daemon->log());
    constexpr int Toggles = 300;
    for (int i = 0; i < Toggles; ++i)
        probe_->publish(base + "voie/1/set", "TOGGLE");
    QVERIFY2(board.waitForFrames(1 + Toggles, 20000),
             qPrintable(QString::number(board.frameCount())));
    QTest::qWait(300);
    const QList<QByteArray> frames = board.frames();
    QCOMPARE(frames.size(), 1 + Toggles);
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames[i], frameOf(i % 2));
    QVERIFY(probe_->waitFor(base + "voie/1/state", "OFF"));
    QCOMPARE(daemon->terminate(), 0);
}

// Two boards of one id under two topic prefixes are two daemons on the broker, each with its
// connection and its Home Assistant device: neither pushes the other off, both obey.
void MqttRunTest::oneIdUnderTwoPrefixes() {
    VirtualBoard first;
    VirtualBoard second;
    const QStringList common = {"--id",      "same", "--broker",           broker_.address(),
                                "--initial", "000",  "--discovery-prefix", "hap"};
    Daemon a(QStringList{"-p", first.portPath()} + common);
    Daemon b(QStringList{"-p", second.portPath(), "--topic-prefix", "maison/relais"} + common);
    QVERIFY2(probe_->waitFor(QStringLiteral("ondavel/same/status"), "online"), a.log());
    QVERIFY2(probe_->waitFor(QStringLiteral("maison/relais/same/status"), "online"), b.log());
    const int statusA = probe_->count(QStringLiteral("ondavel/same/status"));
    const int statusB = probe_->count(QStringLiteral("maison/relais/same/status"));

    QList<int> toFirst;
    QList<int> toSecond;
    for (int i = 1; i <= 6; ++i) {
        probe_->publish(QStringLiteral("ondavel/same/value/set"), hex(i));
        probe_->publish(QStringLiteral("maison/relais/same/value/set"), hex(0x100 + i));
        toFirst << i;
        toSecond << 0x100 + i;
        QTest::qWait(300); // long enough for a client pushed off to be missed
    }
    QVERIFY(first.waitForFrames(7, 5000));
    QVERIFY(second.waitForFrames(7, 5000));
    QCOMPARE(first.frames().mid(1), framesOf(toFirst));
    QCOMPARE(second.frames().mid(1), framesOf(toSecond));
    QCOMPARE(probe_->count(QStringLiteral("ondavel/same/status")), statusA);
    QCOMPARE(probe_->count(QStringLiteral("maison/relais/same/status")), statusB);

    QStringList ids;
    for (const QString& config : probe_->topicsMatching(
             QRegularExpression(QStringLiteral("^hap/switch/.*/voie_1/config$"))))
        ids << objectOf(probe_->last(config)).value(u"unique_id").toString();
    QCOMPARE(ids.size(), 2);
    QVERIFY2(ids[0] != ids[1], qPrintable(ids.join(u' ')));
    QCOMPARE(a.terminate(), 0);
    QCOMPARE(b.terminate(), 0);
}

// A play asked for while another plays ends that one first, with its own final value; a
// final value the rules refuse stops a play before its first frame.
void MqttRunTest::replacedPlayEndsWithItsFinal() {
    VirtualBoard board;
    writeFile(dir_.filePath(QStringLiteral("groupes.ini")), "[groupes]\npompe=9,10\n");
    const auto daemon = startDaemon(board.portPath(), QStringLiteral("rp"),
                                    {"--profile", dir_.filePath(QStringLiteral("groupes.ini"))});
    const QString base = QStringLiteral("ondavel/rp/");
    QVERIFY2(probe_->waitFor(base + "status", "sorties inconnues"), daemon->log());

    const int errors = probe_->count(base + "error");
    const QByteArray refused = R"({"file": "trois.txt", "step": 20, "final": "300"})";
    probe_->publish(base + "sequence/play", refused);
    QVERIFY(probe_->waitForNew(base + "error", errors));
    // The command is named by its topic and its payload, as every refusal names it.
    QCOMPARE(objectOf(probe_->last(base + "error")).value(u"payload").toString().toUtf8(), refused);
    QCOMPARE(objectOf(probe_->last(base + "error")).value(u"error").toString(),
             "séquence « trois.txt » refusée : valeur finale 300 : Voie 9 et Voie 10 sont du même "
             "groupe");
    QTest::qWait(100);
    QCOMPARE(board.frameCount(), 0);

    probe_->publish(base + "sequence/play",
                    R"({"file": "long.txt", "step": 100, "loop": true, "final": "0F8"})");
    QVERIFY(board.waitForFrames(2, 5000));
    probe_->publish(base + "sequence/play", R"({"file": "trois.txt", "step": 20, "final": "000"})");
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QJsonObject state = objectOf(probe_->last(base + "sequence/state"));
            return state.value(u"file").toString() == u"trois.txt" &&
                   state.value(u"ended").toString() == u"terminée";
        },
        5000));
    const QList<QByteArray> frames = board.frames();
    const int replaced = int(frames.indexOf(frameOf(0x0F8)));
    QVERIFY2(replaced >= 2, qPrintable(QString::number(replaced)));
    for (int i = 0; i < replaced; ++i)
        QCOMPARE(frames[i], frameOf(i % 20 + 1));
    QCOMPARE(frames.mid(replaced + 1), framesOf({0x001, 0x002, 0x200, 0x000}));
    QCOMPARE(daemon->terminate(), 0);
}

// A fast loop with a record: the states go out about ten times a second, the last one always;
// the record stops at its bound with a last comment while the play goes on; a play the profile
// refuses leaves no record behind. (Steps of 25 ms rather than 4: a step that cannot go out on
// time ends the play, and on a busy machine an answer may well take 4 ms; forty steps a second
// already tell ten states from forty.)
void MqttRunTest::fastPlayBoundedInRecordAndStates() {
    VirtualBoard board;
    board.answerAheadOfOrdinaryWork();
    const QString folder = dir_.filePath(QStringLiteral("rapide"));
    const QString records = dir_.filePath(QStringLiteral("releves-rapides"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(records));
    writeFile(folder + QStringLiteral("/rapide.txt"), sequenceFileOf({0x001, 0x004, 0x010}));
    writeFile(folder + QStringLiteral("/paire.txt"), sequenceFileOf({0x003}));
    Daemon daemon({"-p", board.portPath(), "--id", "fast", "--broker", broker_.address(),
                   "--sequences", folder, "--records", records, "--record-limit", "1",
                   "--no-discovery", "--initial", "000", "--profile",
                   dir_.filePath(QStringLiteral("groupes-depart.ini"))});
    const QString base = QStringLiteral("ondavel/fast/");
    QVERIFY2(probe_->waitFor(base + "value/state", "000"), daemon.log());

    const int errors = probe_->count(base + "error");
    probe_->publish(base + "sequence/play", R"({"file": "paire.txt", "record": "refus.vcd"})");
    QVERIFY(probe_->waitForNew(base + "error", errors));
    QVERIFY(!QFile::exists(records + QStringLiteral("/refus.vcd")));

    probe_->publish(base + "sequence/play",
                    R"({"file": "rapide.txt", "step": 25, "loop": true, "record": "rapide.vcd"})");
    QByteArray log;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return (log += daemon.log())
                         .contains("relevé « rapide.vcd » arrêté à sa taille maximale (1 Kio) : "
                                   "la séquence continue");
                 },
                 20000),
             log.constData());
    const QByteArray record = readAll(records + QStringLiteral("/rapide.vcd"));
    QVERIFY2(record.size() <= 1024, qPrintable(QString::number(record.size())));
    QVERIFY2(record.endsWith("$comment releve arrete : taille maximale de 1024 octets atteinte "
                             "$end\n"),
             record.right(200).constData());

    // Two seconds of the play: eighty steps when the machine keeps up, twenty states or so.
    const int framesBefore = board.frameCount();
    const int statesBefore = probe_->count(base + "value/state");
    const int sequenceBefore = probe_->count(base + "sequence/state");
    QTest::qWait(2000);
    const int frames = board.frameCount() - framesBefore;
    const int states = probe_->count(base + "value/state") - statesBefore;
    const int sequenceStates = probe_->count(base + "sequence/state") - sequenceBefore;
    QVERIFY2(states <= 30 && sequenceStates <= 30,
             qPrintable(QStringLiteral("%1 frames, %2 value states, %3 sequence states")
                            .arg(frames)
                            .arg(states)
                            .arg(sequenceStates)));

    if (objectOf(probe_->last(base + "sequence/state")).value(u"playing").toBool()) {
        probe_->publish(base + "sequence/stop", {});
        // Stopped, unless a late answer ended it first.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !objectOf(probe_->last(base + "sequence/state")).value(u"playing").toBool();
            },
            5000));
    }
    // The last state is the board's last value, however soon after another it came: held back
    // a tenth of a second at most, it comes, however busy the machine.
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(probe_->last(base + "value/state").toInt(nullptr, 16)),
                              board.frames().last(), 3000);
    QCOMPARE(daemon.terminate(), 0);
}

// A daemon the broker refuses ends at once with `exitCode`, having said `said`, and is never
// tried again; with -1 it is running and has said `said`.
static void endsAsSaid(MqttDaemon& daemon, int exitCode, const QByteArray& said) {
    QByteArray log;
    if (exitCode < 0) {
        QVERIFY2(QTest::qWaitFor([&] { return (log += daemon.log()).contains(said); }, 10000),
                 log.constData());
        QVERIFY(daemon.isRunning());
        QCOMPARE(daemon.terminate(), 0);
        return;
    }
    const bool ended = daemon.waitForEnd(5000);
    log = daemon.log();
    QVERIFY2(ended, log.constData());
    QCOMPARE(daemon.exitCode(), exitCode);
    QVERIFY2(log.contains(said), log.constData());
    QVERIFY2(!log.contains("nouvel essai"), log.constData());
}

void MqttRunTest::brokerRefusalsEndTheDaemon_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("passwordMode"); // "600", "644"; empty: no password file
    QTest::addColumn<int>("exitCode");            // -1: still running, connected
    QTest::addColumn<QString>("said");

    QTest::newRow("the right password") << QStringList{"--username", "ondavel"} << QByteArray("600")
                                        << -1 << "connecté au broker %ADDRESS%";
    QTest::newRow("a wrong password")
        << QStringList{"--username", "ondavel"} << QByteArray("600-faux") << 2
        << "réglages du broker %ADDRESS% refusés : connexion non autorisée par le broker "
           "(utilisateur, mot de passe ou droits)";
    QTest::newRow("no user name")
        << QStringList{} << QByteArray() << 2
        << "réglages du broker %ADDRESS% refusés : connexion non autorisée par le broker "
           "(utilisateur, mot de passe ou droits)";
    QTest::newRow("a password file others may read")
        << QStringList{"--username", "ondavel"} << QByteArray("644") << 2
        << "ondavel-mqtt : --password-file « %FILE% » : d'autres utilisateurs peuvent le lire "
           "(droits 0644) ; faites « chmod 600 %FILE% »";
}

// A broker with a password file and an ACL: what it refuses ends the daemon at once with 2
// (the service is then not started again for nothing), in one line; a port nobody listens on
// is still tried again (brokerLateAtStartAndEndBySigterm).
void MqttRunTest::brokerRefusalsEndTheDaemon() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, passwordMode);
    QFETCH(int, exitCode);
    QFETCH(QString, said);

    MqttBroker secured;
    QVERIFY(
        secured.requirePassword(QStringLiteral("ondavel"), QStringLiteral("secret"),
                                "topic readwrite ondavel/#\ntopic readwrite homeassistant/#\n"));
    QVERIFY(secured.start());
    const QString passwordFile = dir_.filePath(QStringLiteral("mot-de-passe"));
    if (!passwordMode.isEmpty()) {
        QFile::remove(passwordFile);
        writeFile(passwordFile, passwordMode.endsWith("faux") ? "faux\n" : "secret\n");
        QFile::setPermissions(passwordFile, passwordMode.startsWith("644")
                                                ? QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ReadGroup | QFile::ReadOther
                                                : QFile::ReadOwner | QFile::WriteOwner);
        options << "--password-file" << passwordFile;
    }
    said.replace(QStringLiteral("%ADDRESS%"), secured.address());
    said.replace(QStringLiteral("%FILE%"), passwordFile);

    VirtualBoard board;
    Daemon daemon(QStringList{"-p", board.portPath(), "--id", "secure", "--broker",
                              secured.address(), "--initial", "000"} +
                  options);
    endsAsSaid(daemon, exitCode, said.toUtf8());
}

void MqttRunTest::brokerCertificateChecked_data() {
    QTest::addColumn<QString>("certifiedName"); // the name in the broker's certificate
    QTest::addColumn<bool>("itsAuthority");     // --tls-ca names the authority that signed it
    QTest::addColumn<int>("exitCode");          // -1: still running, connected

    QTest::newRow("signed by the authority given, for the name used") << "localhost" << true << -1;
    QTest::newRow("signed by another authority") << "localhost" << false << 2;
    QTest::newRow("made for another name") << "broker.example" << true << 2;
}

// A broker over TLS: a certificate that does not verify, by its authority or its name, ends the
// daemon at once with 2, as any setting the broker refuses; the right one connects.
void MqttRunTest::brokerCertificateChecked() {
    QFETCH(QString, certifiedName);
    QFETCH(bool, itsAuthority);
    QFETCH(int, exitCode);

    MqttBroker secured;
    QVERIFY(secured.requireTls(certifiedName));
    QVERIFY(secured.start());
    const QString authority =
        itsAuthority ? secured.caFile() : MqttBroker::otherAuthority(dir_.path());
    QVERIFY(!authority.isEmpty());
    const QString address = QStringLiteral("localhost:%1").arg(secured.port());

    VirtualBoard board;
    Daemon daemon(QStringList{"-p", board.portPath(), "--id", "tls", "--broker", address,
                              "--tls-ca", authority, "--initial", "000"});
    endsAsSaid(daemon, exitCode,
               exitCode < 0 ? "connecté au broker " + address.toUtf8()
                            : "réglages du broker " + address.toUtf8() +
                                  " refusés : échec de TLS (certificat ou nom du broker)");
}

void MqttRunTest::keptValueAtRestart_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the value kept: published, a channel's OFF taken") << "kv1" << true;
    QTest::newRow("none kept: outputs unknown, a channel refused") << "kv2" << false;
}

// Started again without --initial after Voie 3 was on: the value the board last confirmed,
// kept in the runtime folder as ondavel-cli keeps it, is what the daemon says and switches from;
// without it, nothing stale is left on the broker.
void MqttRunTest::keptValueAtRestart() {
    QFETCH(QString, id);
    QFETCH(bool, kept);
    QTemporaryDir runtime;
    VirtualBoard board;
    const QString base = QStringLiteral("ondavel/%1/").arg(id);
    const QStringList arguments = {"-p",       board.portPath(),  "--id",          id,
                                   "--broker", broker_.address(), "--no-discovery"};
    {
        Daemon first(arguments + QStringList{"--initial", "000"}, runtime.path());
        QVERIFY2(probe_->waitFor(base + "status", "online"), first.log());
        QVERIFY(probe_->waitFor(base + "value/state", "000"));
        probe_->publish(base + "value/set", "004");
        QVERIFY(probe_->waitFor(base + "voie/3/state", "ON"));
        QCOMPARE(first.terminate(), 0);
    }
    if (!kept)
        QVERIFY(QDir(runtime.filePath(QStringLiteral("ondavel"))).removeRecursively());
    const int atBoard = board.frameCount();
    Daemon second(arguments, runtime.path());
    QVERIFY2(probe_->waitFor(base + "status", kept ? "online" : "sorties inconnues"), second.log());
    QTest::qWait(300);
    // "None": unknown, for Home Assistant already running as for one that starts later.
    QCOMPARE(probe_->last(base + "value/state"), QByteArray(kept ? "004" : "None"));
    QCOMPARE(probe_->last(base + "voie/3/state"), QByteArray(kept ? "ON" : "None"));
    QCOMPARE(board.frameCount(), atBoard); // nothing sent to find out

    const int errors = probe_->count(base + "error");
    probe_->publish(base + "voie/3/set", "OFF");
    if (kept) {
        QVERIFY(probe_->waitFor(base + "voie/3/state", "OFF"));
        QVERIFY(board.waitForFrames(atBoard + 1, 5000));
        QCOMPARE(board.frames().last(), frameOf(0x000));
    } else {
        QVERIFY(probe_->waitForNew(base + "error", errors));
        QVERIFY(objectOf(probe_->last(base + "error"))
                    .value(u"error")
                    .toString()
                    .startsWith(u"les sorties de la carte ne sont pas encore connues"));
        QTest::qWait(100);
        QCOMPARE(board.frameCount(), atBoard);
    }
    QCOMPARE(second.terminate(), 0);
}

// Home Assistant's birth message brings the documents again; --no-discovery takes back what an
// earlier run of the board published.
void MqttRunTest::discoveryAgainAndWithdrawn() {
    VirtualBoard board;
    const QStringList arguments = {
        "-p",  board.portPath(), "--id", "hw", "--broker", broker_.address(), "--discovery-prefix",
        "hawd"};
    const QRegularExpression configs(QStringLiteral("^hawd/[a-z]+/ondavel_hw[A-Za-z0-9_-]*/"
                                                    "[a-z0-9_]+/config$"));
    auto daemon = std::make_unique<Daemon>(arguments);
    QStringList topics;
    QVERIFY2(QTest::qWaitFor(
                 [&] { return (topics = probe_->topicsMatching(configs)).size() == 12; }, 5000),
             qPrintable(topics.join(u' ')));
    const QString first = topics.front();
    const int published = probe_->count(first);
    probe_->publish(QStringLiteral("hawd/status"), "online");
    QVERIFY(probe_->waitForNew(first, published));
    QVERIFY(!probe_->last(first).isEmpty());
    QCOMPARE(daemon->terminate(), 0);

    daemon = std::make_unique<Daemon>(arguments + QStringList{"--no-discovery"});
    for (const QString& topic : std::as_const(topics))
        QVERIFY2(probe_->waitFor(topic, QByteArray()), qPrintable(topic));
    QCOMPARE(daemon->terminate(), 0);
}

QTEST_GUILESS_MAIN(MqttRunTest)
#include "tst_mqtt_run.moc"
