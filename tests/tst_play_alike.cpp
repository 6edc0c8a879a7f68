// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The same play through ondavel-cli and through ondavel-mqtt's sequence/play: the same file,
// step, repeat and final value, the same board (answering, silent, answering wrong or late,
// stopped, or the program hung up on), must leave the board in the same state and say the same
// sentence for each fault.
#include "Frames.h"
#include "MqttBroker.h"
#include "MqttDaemon.h"
#include "MqttProbe.h"
#include "StepsOfValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// What a play left behind.
struct Run {
    QList<QByteArray> frames;
    int exitCode = -1;  // -1: still running (the daemon plays on)
    QStringList faults; // the sentences, without each program's own lead and tail
    QString ended;      // the daemon's sequence/state "ended"
};

// The port's own name and the figures a run measures for itself, taken out.
QString comparable(QString sentence, const QString& port) {
    sentence.replace(port, QStringLiteral("PORT"));
    sentence.replace(QRegularExpression(QStringLiteral("reçue [0-9,]+ ms")),
                     QStringLiteral("reçue N ms"));
    return sentence;
}

} // namespace

class PlayAlikeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameEndsInBothPrograms_data();
    void sameEndsInBothPrograms();

private:
    Run playWithTheCommandLine(VirtualBoard& board, const QString& action);
    Run playWithTheDaemon(VirtualBoard& board, const QString& action, const QString& id);
    // After the second frame: nothing, "unplug" or a signal's name.
    static void actAfterTwoFrames(VirtualBoard& board, const QString& action, qint64 pid);

    MqttBroker broker_;
    QTemporaryDir dir_;
    std::unique_ptr<MqttProbe> probe_;
    int stepMs_ = 0;
    int repeat_ = 1;
    QString answerTimeout_;
};

void PlayAlikeTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(broker_.start(), "mosquitto does not start");
    writeFile(dir_.filePath(QStringLiteral("cinq.txt")), sequenceFileOf({1, 2, 3, 4, 5}));
    probe_ = std::make_unique<MqttProbe>(broker_.port(), QStringLiteral("alike-probe"));
    QVERIFY(probe_->waitConnected());
}

void PlayAlikeTest::sameEndsInBothPrograms_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("answerTimeoutMs");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<int>("cliExit");
    QTest::addColumn<int>("faults"); // sentences said

    QTest::newRow("answered: every step twice, then the final value")
        << QByteArray("U") << 0 << 40 << 2 << 100 << QString()
        << QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 0} << 0 << 0;
    QTest::newRow("silent board") << QByteArray() << 0 << 100 << 1 << 100 << QString()
                                  << QList<int>{1, 0} << 5 << 2;
    QTest::newRow("wrong byte") << QByteArray("x") << 0 << 100 << 1 << 100 << QString()
                                << QList<int>{1, 0} << 6 << 2;
    // An answer after the next step was due: that step cannot go out on time. The final
    // value's answer has a long wait, so that a loaded machine does not make it late too.
    QTest::newRow("answers later than a step")
        << QByteArray("U") << 60 << 40 << 3 << 1000 << QString() << QList<int>{1, 0} << 5 << 1;
    QTest::newRow("board stopped")
        << QByteArray("U") << 0 << 300 << 1 << 100 << "unplug" << QList<int>{1, 2} << 7 << 1;
    QTest::newRow("SIGHUP: the final value, then the end")
        << QByteArray("U") << 0 << 300 << 1 << 100 << "SIGHUP" << QList<int>{1, 2, 0} << 129 << 0;
}

void PlayAlikeTest::sameEndsInBothPrograms() {
    QFETCH(QByteArray, answer);
    QFETCH(int, answerDelayMs);
    QFETCH(int, stepMs);
    QFETCH(int, repeat);
    QFETCH(int, answerTimeoutMs);
    QFETCH(QString, action);
    QFETCH(QList<int>, frames);
    QFETCH(int, cliExit);
    QFETCH(int, faults);
    stepMs_ = stepMs;
    repeat_ = repeat;
    answerTimeout_ = QString::number(answerTimeoutMs);

    VirtualBoard cliBoard;
    VirtualBoard daemonBoard;
    for (VirtualBoard* board : {&cliBoard, &daemonBoard}) {
        board->setAnswer(answer);
        board->setAnswerDelay(std::chrono::milliseconds(answerDelayMs));
    }
    const Run cli = playWithTheCommandLine(cliBoard, action);
    const Run daemon =
        playWithTheDaemon(daemonBoard, action, QString::fromLatin1(QTest::currentDataTag()));

    QCOMPARE(cli.frames, framesOf(frames));
    QCOMPARE(daemon.frames, framesOf(frames));
    QCOMPARE(cli.exitCode, cliExit);
    QCOMPARE(daemon.exitCode, action == u"SIGHUP" ? 129 : -1);
    QCOMPARE(cli.faults.size(), faults);
    for (const QString& fault : cli.faults)
        QVERIFY2(daemon.faults.contains(fault),
                 qPrintable(fault + "\nnot among:\n" + daemon.faults.join(u'\n')));
    // The play's own fault ends its state too.
    if (faults > 0)
        QCOMPARE(daemon.ended, cli.faults.front());
    else if (action.isEmpty())
        QCOMPARE(daemon.ended, QStringLiteral("terminée"));
}

void PlayAlikeTest::actAfterTwoFrames(VirtualBoard& board, const QString& action, qint64 pid) {
    if (action.isEmpty())
        return;
    QVERIFY(board.waitForFrames(2, 5000));
    QTest::qWait(50); // its answer taken, well within the step
    if (action == u"unplug")
        board.unplug();
    else
        ::kill(pid_t(pid), SIGHUP);
}

Run PlayAlikeTest::playWithTheCommandLine(VirtualBoard& board, const QString& action) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ONDAVEL_PORT"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(ONDAVEL_CLI),
              {"play", "-p", board.portPath(), "--step", QString::number(stepMs_), "--repeat",
               QString::number(repeat_), "--answer-timeout", answerTimeout_, "--final", "000",
               dir_.filePath("cinq.txt")});
    Run run;
    if (!cli.waitForStarted(5000))
        return run;
    actAfterTwoFrames(board, action, cli.processId());
    if (!cli.waitForFinished(20000) || cli.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = cli.exitCode();
    run.frames = board.frames();
    const QString lead = QStringLiteral("ondavel-cli : ");
    for (QString line : QString::fromUtf8(cli.readAllStandardError()).split(u'\n')) {
        if (!line.startsWith(lead) || line.contains(u"interrompu par"))
            continue;
        line = line.mid(lead.size());
        if (line.endsWith(u", puis relancez"))
            line.chop(15);
        run.faults << comparable(line, board.portPath());
    }
    return run;
}

Run PlayAlikeTest::playWithTheDaemon(VirtualBoard& board, const QString& action,
                                     const QString& tag) {
    const QString id = QString::number(qHash(tag), 16);
    const QString base = QStringLiteral("ondavel/%1/").arg(id);
    MqttDaemon daemon(QStringLiteral(ONDAVEL_MQTT),
                      {"-p", board.portPath(), "--id", id, "--broker", broker_.address(),
                       "--sequences", dir_.path(), "--no-discovery", "--answer-timeout",
                       answerTimeout_});
    Run run;
    // Without --initial nothing is known of the outputs, which a play does not need.
    if (!probe_->waitFor(base + "status", "sorties inconnues", 10000))
        return run;
    const int errorsBefore = probe_->count(base + "error");
    probe_->publish(
        base + "sequence/play",
        QStringLiteral(R"({"file": "cinq.txt", "step": %1, "repeat": %2, "final": "000"})")
            .arg(stepMs_)
            .arg(repeat_)
            .toUtf8());
    actAfterTwoFrames(board, action, daemon.processId());
    if (action == u"SIGHUP") {
        run.exitCode = daemon.stop(SIGHUP);
    } else {
        // Its absence fails the comparisons that follow.
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] {
                return QJsonDocument::fromJson(probe_->last(base + "sequence/state"))
                    .object()
                    .contains(u"ended");
            },
            20000);
        QTest::qWait(300); // what it still says about it
    }
    run.frames = board.frames();
    run.ended = comparable(QJsonDocument::fromJson(probe_->last(base + "sequence/state"))
                               .object()
                               .value(u"ended")
                               .toString(),
                           board.portPath());
    const QList<QByteArray> errors = probe_->payloads(base + "error").mid(errorsBefore);
    for (const QByteArray& error : errors) {
        QString sentence = QJsonDocument::fromJson(error).object().value(u"error").toString();
        sentence.remove(QRegularExpression(QStringLiteral(" ; nouvel essai toutes les .*$")));
        run.faults << comparable(sentence, board.portPath());
    }
    return run;
}

QTEST_GUILESS_MAIN(PlayAlikeTest)
#include "tst_play_alike.moc"
