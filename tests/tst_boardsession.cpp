// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board session and a play on it, without a program around them: the verdict of each frame
// and how each kind of play ends, against the virtual board on a pseudo-terminal.
#include "Frames.h"
#include "VirtualBoard.h"
#include "link/BoardSession.h"
#include "link/SequencePlay.h"

#include <QTest>

#include <optional>

// Drives a BoardSession, alone and then under a SequencePlay, against a virtual board whose answer
// byte and delay come from data rows. Each test sets up the board, points the session at its port,
// opens it, connects a lambda to the result signals and only then sends or starts. The event loop
// runs inside qWaitFor until the result arrives, and the checks then compare both sides: what the
// session reported and which frames the board received. The two enums are registered as metatypes
// because QTest stores row values in QVariant, which QFETCH reads back.
Q_DECLARE_METATYPE(BoardSession::Outcome)
Q_DECLARE_METATYPE(SequencePlay::End)

namespace {

using std::chrono::milliseconds;

// Replaces the pseudo-terminal's own name, so that a row can hold the whole sentence.
QString withPort(QString text, const VirtualBoard& board) {
    // The port path is only known at run time, while the rows are fixed text. A message that
    // doesn't name the port comes back unchanged.
    return text.replace(board.portPath(), QStringLiteral("PORT"));
}

} // namespace

// Qt Test runs each private slot as a test, and calls a slot once per row when a slot of the same
// name ending in _data exists. Boards and sessions are locals of the test body, so no row inherits
// the queue or confirmed value of another.
class BoardSessionTest : public QObject {
    Q_OBJECT
private slots:
    void frameVerdicts_data();
    void frameVerdicts();
    void framesWaitTheirTurn();
    void playEnds_data();
    void playEnds();
};

void BoardSessionTest::frameVerdicts_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<BoardSession::Outcome>("outcome");
    QTest::addColumn<QString>("text"); // with the delay's figure cut off, for a late answer

    QTest::newRow("answered") << QByteArray("U") << 0 << BoardSession::Outcome::Answered
                              << QString();
    // The 600 ms in the message is the whole time without an answer, longer than the 100 ms wait
    // quoted for a late one. A 250 ms delay falls between the two, hence the late row below.
    QTest::newRow("silent") << QByteArray() << 0 << BoardSession::Outcome::NoAnswer
                            << "la carte n'a pas répondu à la valeur 155 en 600 ms : vérifiez "
                               "qu'elle est sous tension et reliée à PORT, et qu'elle parle à "
                               "9600 bauds 8N1";
    QTest::newRow("wrong byte") << QByteArray("x") << 0 << BoardSession::Outcome::WrongAnswer
                                << "la carte a répondu 0x78 au lieu de « U » à la valeur 155 : "
                                   "vérifiez que la ligne est réglée comme la carte (9600 bauds "
                                   "8N1)";
    // Past the wait but within the watch that follows it: late, not silent.
    QTest::newRow("late") << QByteArray("U") << 250 << BoardSession::Outcome::LateAnswer
                          << "la carte a répondu trop tard à la valeur 155 : réponse reçue ";
}

void BoardSessionTest::frameVerdicts() {
    QFETCH(QByteArray, answer);
    QFETCH(int, answerDelayMs);
    QFETCH(BoardSession::Outcome, outcome);
    QFETCH(QString, text);

    VirtualBoard board;
    board.setAnswer(answer);
    board.setAnswerDelay(milliseconds(answerDelayMs));
    BoardSession session;
    session.settings().port = board.portPath();
    // open() yields something that tests true on failure, so the negation means the port opened.
    // The port has to be set before this call.
    QVERIFY(!session.open());
    std::optional<BoardSession::Result> result;
    connect(&session, &BoardSession::frameEnded,
            [&](const BoardSession::Result& ended) { result = ended; });
    // Taken before send(), so that a write time earlier than this would show a stale or unset
    // timestamp.
    const auto before = BoardSession::Clock::now();
    session.send({0x155, QStringLiteral("la valeur 155")});
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));

    QCOMPARE(result->outcome, outcome);
    QCOMPARE(board.frames(), QList<QByteArray>{frameOf(0x155)});
    QVERIFY(result->writtenAt >= before);
    QCOMPARE(result->fault.has_value(), outcome != BoardSession::Outcome::Answered);
    // A late answer is the one outcome with both a fault and a confirmed value: the board did
    // acknowledge the frame, only after the wait. Silence or a wrong byte confirms nothing.
    QCOMPARE(session.confirmed().has_value(), outcome == BoardSession::Outcome::Answered ||
                                                  outcome == BoardSession::Outcome::LateAnswer);
    // The late message has the measured delay in its middle, which varies from run to run, so its
    // start and end are checked separately. The other faults are compared whole.
    if (outcome == BoardSession::Outcome::LateAnswer) {
        QVERIFY(result->answerDelay >= milliseconds(answerDelayMs));
        QVERIFY2(withPort(result->fault->text, board).startsWith(text),
                 qPrintable(result->fault->text));
        QVERIFY(result->fault->text.endsWith(u"après la trame, au-delà de l'attente de 100 ms"));
    } else if (result->fault) {
        QCOMPARE(withPort(result->fault->text, board), text);
    }
}

// Frames sent at once go out one at a time, each after the answer to the one before, in order.
void BoardSessionTest::framesWaitTheirTurn() {
    VirtualBoard board;
    board.setAnswerDelay(milliseconds(30));
    BoardSession session;
    session.settings().port = board.portPath();
    QVERIFY(!session.open());
    QList<BoardSession::Clock::time_point> sent;
    QList<BoardSession::Clock::time_point> answered;
    connect(&session, &BoardSession::frameSent,
            [&](OutputValue, BoardSession::Clock::time_point at) { sent << at; });
    connect(&session, &BoardSession::answerTaken,
            [&](OutputValue, BoardSession::Clock::time_point at) { answered << at; });
    for (int value : {1, 2, 3})
        session.send({OutputValue(value), QString()});
    // The first frame has already left the queue and awaits its answer, so three sends leave two
    // queued. This must be read before the event loop runs, as answers would then drain the queue.
    QCOMPARE(session.queuedCount(), 2);
    QVERIFY(QTest::qWaitFor([&] { return session.isIdle(); }, 5000));
    QCOMPARE(board.frames(), framesOf({1, 2, 3}));
    QCOMPARE(answered.size(), 3);
    // Starts at 1 because the first frame has no earlier answer to wait for.
    for (int i = 1; i < 3; ++i)
        QVERIFY(sent[i] >= answered[i - 1]);
    QCOMPARE(session.confirmed(), std::optional<OutputValue>(3));
}

void BoardSessionTest::playEnds_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QString>("stopBy"); // "": none; "stop", "SIGINT", "unplug": after 2 frames
    QTest::addColumn<SequencePlay::End>("end");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QString>("fault");

    using End = SequencePlay::End;
    const QList<int> played = {0x001, 0x002, 0x003, 0x001, 0x002, 0x003};
    // Three steps played twice give six frames, and the final 0 makes seven on the board.
    QTest::newRow("two passes, then the final value")
        << QByteArray("U") << 0 << 20 << QString() << End::Completed << played + QList{0} << "";
    // The 300 ms step leaves time for the stop to land during step 2, so 3 never goes out and 0
    // follows 2 directly.
    QTest::newRow("stopped: the final value at once")
        << QByteArray("U") << 0 << 300 << "stop" << End::Stopped << QList{1, 2, 0} << "";
    QTest::newRow("a signal: the final value all the same")
        << QByteArray("U") << 0 << 300 << "SIGINT" << End::Interrupted << QList{1, 2, 0} << "";
    // The 20 ms step is shorter than the 300 ms answer timeout set in the test, so it is the next
    // step falling due that ends the play.
    QTest::newRow("silent board: the first step ends it, then the final value")
        << QByteArray() << 0 << 20 << QString() << End::Fault << QList{1, 0}
        << "la carte n'a pas répondu à la trame du pas 1, passage 1 (valeur 001) avant le pas "
           "suivant (pas de 20 ms)";
    // The answer comes after the next step was due: that step cannot go out on time.
    QTest::newRow("an answer later than a step ends the play")
        << QByteArray("U") << 40 << 20 << QString() << End::Fault << QList{1, 0}
        << "la carte a répondu trop tard à la trame du pas 1, passage 1 (valeur 001)";
    QTest::newRow("wrong byte") << QByteArray("x") << 0 << 20 << QString() << End::Fault
                                << QList{1, 0}
                                << "la carte a répondu 0x78 au lieu de « U » à la trame du pas "
                                   "1, passage 1 (valeur 001)";
    // With the port gone the final value can't be written either, so the expected frames stop at
    // 2, without a 0.
    QTest::newRow("port lost: nothing more")
        << QByteArray("U") << 0 << 300 << "unplug" << End::Fault << QList{1, 2}
        << "le port PORT a été perdu pendant le pas 2, passage 1";
}

void BoardSessionTest::playEnds() {
    QFETCH(QByteArray, answer);
    QFETCH(int, answerDelayMs);
    QFETCH(int, stepMs);
    QFETCH(QString, stopBy);
    QFETCH(SequencePlay::End, end);
    QFETCH(QList<int>, frames);
    QFETCH(QString, fault);

    VirtualBoard board;
    board.setAnswer(answer);
    board.setAnswerDelay(milliseconds(answerDelayMs));
    BoardSession session;
    session.settings().port = board.portPath();
    QVERIFY(!session.open());
    // Room for the final value's answer on a loaded machine; steps are shorter still.
    session.setAnswerTimeout(milliseconds(300));
    SequencePlay play(session);
    std::optional<SequencePlay::Ending> ending;
    connect(&play, &SequencePlay::ended,
            [&](const SequencePlay::Ending& ended) { ending = ended; });
    play.start({{0x001, 0x002, 0x003}, StepSchedule(1, 3, 2, milliseconds(stepMs)), 0x000});
    if (!stopBy.isEmpty()) {
        QVERIFY(board.waitForFrames(2));
        // The board having received frame 2 doesn't mean the session has taken its answer. Waiting
        // for the confirmation too puts the stop or the unplugging between two frames, not in the
        // middle of an exchange.
        QVERIFY(QTest::qWaitFor([&] { return session.confirmed() == 0x002; }, 2000));
        // A null name passed to stop() gives End::Stopped; a signal name gives End::Interrupted
        // and comes back in signalName.
        if (stopBy == u"unplug")
            board.unplug();
        else
            play.stop(stopBy == u"stop" ? QString() : stopBy);
    }
    QVERIFY(QTest::qWaitFor([&] { return ending.has_value(); }, 5000));

    QCOMPARE(ending->end, end);
    QCOMPARE(board.frames(), framesOf(frames));
    QVERIFY(!play.isPlaying());
    // Derived from the row: a trailing 0 is the final value, since no step plays 0. framesSent
    // leaves it out, so {1, 2, 0} counts 2, as does {1, 2} after the port is lost.
    const bool finalSent = frames.size() > 1 && frames.last() == 0;
    QCOMPARE(ending->framesSent, qint64(frames.size() - (finalSent ? 1 : 0)));
    // Sending the final value isn't enough, the board must also acknowledge it: the silent and
    // wrong byte rows send 0 yet expect false. The 40 ms answer expects true, being well within
    // the 300 ms timeout.
    QCOMPARE(ending->finalSet, finalSent && !answer.isEmpty() && answer != "x");
    QCOMPARE(ending->signalName, stopBy == u"SIGINT" ? stopBy : QString());
    QCOMPARE(ending->fault.has_value(), !fault.isEmpty());
    // Compared as a prefix, because the late answer's row stops before the rest of its sentence.
    if (ending->fault)
        QVERIFY2(withPort(ending->fault->text, board).startsWith(fault),
                 qPrintable(ending->fault->text));
}

// Runs the tests under a QCoreApplication, which provides the event loop without needing a
// display.
QTEST_GUILESS_MAIN(BoardSessionTest)
#include "tst_boardsession.moc"
