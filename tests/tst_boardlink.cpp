// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board link on its own, without a window: frames, the count of answers owed and what it
// reports, against the virtual board.
#include "Frames.h"
#include "VirtualBoard.h"
#include "core/AppError.h"
#include "link/BoardLink.h"
#include "link/PortErrorText.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Runs a write and returns the error it raised, if any.
std::optional<AppError> failureOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const AppError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class BoardLinkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answerRules_data();
    void answerRules();
    void answerOwedWhenClosedIsReportedAfterReopening();
    void wrongAnswerReportedOnceUntilTheNextFrame();
    void bytesFromBeforeAnOpeningAnswerNothing_data();
    void bytesFromBeforeAnOpeningAnswerNothing();
    void openingAndClosingAreReportedOnce();
    void openingFailureLeavesItClosed();
    void lightsFollowOpeningFrameAndAnswer();
    void portLost_data();
    void portLost();
    void writeToAClosedPortFails();

private:
    void open();
    // Handles events until `count` receive events in all have come.
    bool waitForReceiveEvents(int count);

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<BoardLink> link_;
    std::unique_ptr<QSignalSpy> receiveEvents_;
};

void BoardLinkTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    link_ = std::make_unique<BoardLink>();
    link_->settings().port = board_->portPath();
    receiveEvents_ = std::make_unique<QSignalSpy>(&link_->port(), &ComPort::OnRxChar);
}

void BoardLinkTest::cleanup() {
    receiveEvents_.reset();
    link_.reset();
    board_.reset();
}

void BoardLinkTest::open() {
    link_->open();
    QVERIFY(link_->isConnected());
}

bool BoardLinkTest::waitForReceiveEvents(int count) {
    return QTest::qWaitFor([&] { return receiveEvents_->count() >= count; }, 2000);
}

void BoardLinkTest::answerRules_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("beforeFirstFrame");
    // A frame after which the board sends one more 'U' of its own, as an event of its own.
    QTest::addColumn<int>("surplusAfterFrame");
    QTest::addColumn<int>("frames");
    // Missing answers and wrong answers reported so far, after each frame.
    QTest::addColumn<QList<int>>("missingAfterFrame");
    QTest::addColumn<QList<int>>("wrongAfterFrame");

    QTest::newRow("one answer per frame")
        << QByteArray("U") << QByteArray() << 0 << 10 << QList<int>(10, 0) << QList<int>(10, 0);
    QTest::newRow("silent board: 2nd, 4th, 6th frame")
        << QByteArray() << QByteArray() << 0 << 6 << QList<int>{0, 1, 1, 2, 2, 3}
        << QList<int>(6, 0);
    QTest::newRow("55 55 in one event counts once")
        << QByteArray("UU") << QByteArray() << 0 << 4 << QList<int>(4, 0) << QList<int>(4, 0);
    QTest::newRow("78 55: wrong, yet one answer")
        << QByteArray("xU") << QByteArray() << 0 << 3 << QList<int>(3, 0) << QList<int>{1, 2, 3};
    QTest::newRow("a byte before any frame")
        << QByteArray("U") << QByteArray("U") << 0 << 3 << QList<int>{1, 1, 1} << QList<int>(3, 0);
    QTest::newRow("a surplus answer")
        << QByteArray("U") << QByteArray() << 2 << 4 << QList<int>{0, 0, 1, 1} << QList<int>(4, 0);
}

void BoardLinkTest::answerRules() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, beforeFirstFrame);
    QFETCH(int, surplusAfterFrame);
    QFETCH(int, frames);
    QFETCH(QList<int>, missingAfterFrame);
    QFETCH(QList<int>, wrongAfterFrame);
    board_->setAnswer(answer);
    open();
    int events = 0;
    if (!beforeFirstFrame.isEmpty()) {
        board_->send(beforeFirstFrame);
        QVERIFY(waitForReceiveEvents(++events));
    }

    QSignalSpy wrong(link_.get(), &BoardLink::wrongAnswer);
    int missing = 0;
    // The report is read for a while: the answer to the frame just written comes in meanwhile,
    // and is absorbed when the count starts again.
    connect(link_.get(), &BoardLink::answerMissing, this, [&] {
        ++missing;
        QVERIFY(link_->pendingAnswers() != 1);
        if (!answer.isEmpty())
            QVERIFY(waitForReceiveEvents(events));
    });

    QList<int> missingSoFar;
    QList<int> wrongSoFar;
    QList<QByteArray> sent;
    for (int frame = 1; frame <= frames; ++frame) {
        const int value = frame % 2 ? 0x155 : 0x2AA;
        if (!answer.isEmpty())
            ++events;
        link_->write(OutputValue(value));
        sent << frameOf(value);
        QVERIFY(board_->waitForFrames(frame));
        QVERIFY(waitForReceiveEvents(events));
        if (frame == surplusAfterFrame) {
            board_->send("U");
            QVERIFY(waitForReceiveEvents(++events));
        }
        missingSoFar << missing;
        wrongSoFar << int(wrong.count());
    }
    QCOMPARE(board_->frames(), sent);
    QCOMPARE(missingSoFar, missingAfterFrame);
    QCOMPARE(wrongSoFar, wrongAfterFrame);
    for (const QList<QVariant>& report : wrong)
        QCOMPARE(report.at(0).toByteArray(), answer);
    QCOMPARE(link_->pendingAnswers(), answer.isEmpty() && frames % 2 ? 1 : 0);
}

void BoardLinkTest::answerOwedWhenClosedIsReportedAfterReopening() {
    board_->setAnswer({});
    open();
    link_->write(0x001);
    QVERIFY(board_->waitForFrames(1));
    link_->close();
    QCOMPARE(link_->pendingAnswers(), 1);

    board_->setAnswer("U");
    open();
    QCOMPARE(link_->pendingAnswers(), 1);
    QSignalSpy missing(link_.get(), &BoardLink::answerMissing);
    // While the report is read, the answer to the frame just written comes in: absorbed.
    connect(link_.get(), &BoardLink::answerMissing, this,
            [&] { QVERIFY(waitForReceiveEvents(1)); });
    link_->write(0x002);
    QCOMPARE(missing.count(), 1);
    QCOMPARE(link_->pendingAnswers(), 0);
    link_->write(0x003);
    QVERIFY(waitForReceiveEvents(2));
    QCOMPARE(missing.count(), 1);
    QCOMPARE(link_->pendingAnswers(), 0);
}

void BoardLinkTest::wrongAnswerReportedOnceUntilTheNextFrame() {
    board_->setAnswer("x");
    open();
    QSignalSpy wrong(link_.get(), &BoardLink::wrongAnswer);
    QSignalSpy answered(link_.get(), &BoardLink::answered);
    link_->write(0x0AA);
    QVERIFY(waitForReceiveEvents(1));
    // The board goes on spilling bytes, each read as an event of its own.
    for (int event = 2; event <= 4; ++event) {
        board_->send(event % 2 ? "U" : "y");
        QVERIFY(waitForReceiveEvents(event));
    }
    QCOMPARE(wrong.count(), 1);
    QCOMPARE(wrong.first().at(0).toByteArray(), QByteArray("x"));
    QCOMPARE(answered.count(), 1);
    QCOMPARE(link_->pendingAnswers(), -3); // each event took one answer off

    QSignalSpy missing(link_.get(), &BoardLink::answerMissing);
    link_->write(0x155); // surplus: reported
    QCOMPARE(missing.count(), 1);
    QVERIFY(waitForReceiveEvents(5));
    QCOMPARE(wrong.count(), 2); // said again for the new frame
}

void BoardLinkTest::bytesFromBeforeAnOpeningAnswerNothing_data() {
    QTest::addColumn<bool>("openedBefore");
    QTest::newRow("first opening") << false;
    QTest::newRow("reopening") << true;
}

void BoardLinkTest::bytesFromBeforeAnOpeningAnswerNothing() {
    QFETCH(bool, openedBefore);
    if (openedBefore) {
        open();
        link_->close();
    }
    board_->send("UU");
    QTRY_COMPARE(board_->bytesWaitingAtProgram(), 2);

    open();
    QSignalSpy missing(link_.get(), &BoardLink::answerMissing);
    link_->write(0x3FF);
    QVERIFY(waitForReceiveEvents(1)); // the frame's own answer, and that alone
    QTest::qWait(50);
    QCOMPARE(receiveEvents_->count(), 1);
    QCOMPARE(link_->pendingAnswers(), 0);
    link_->write(0x000);
    QVERIFY(waitForReceiveEvents(2));
    QCOMPARE(missing.count(), 0);
}

void BoardLinkTest::openingAndClosingAreReportedOnce() {
    QSignalSpy opened(link_.get(), &BoardLink::opened);
    QSignalSpy closed(link_.get(), &BoardLink::closed);
    link_->close(); // already closed: nothing to say
    QCOMPARE(closed.count(), 0);
    open();
    open();
    QCOMPARE(opened.count(), 1);
    link_->close();
    link_->close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!link_->isConnected());
}

void BoardLinkTest::openingFailureLeavesItClosed() {
    link_->settings().port = QStringLiteral("/dev/ondavel-no-such-port");
    QSignalSpy opened(link_.get(), &BoardLink::opened);
    const auto error = failureOf([&] { link_->open(); });
    QVERIFY(error);
    QCOMPARE(portErrorText(*error), QStringLiteral("Unable to open com port (win error code: 2)"));
    QVERIFY(!link_->isConnected());
    QCOMPARE(opened.count(), 0);
}

void BoardLinkTest::lightsFollowOpeningFrameAndAnswer() {
    QSignalSpy conn(link_.get(), &BoardLink::connLightChanged);
    QSignalSpy tx(link_.get(), &BoardLink::txLightChanged);
    QSignalSpy rx(link_.get(), &BoardLink::rxLightChanged);
    open();
    link_->write(0x001);
    QTRY_COMPARE(tx.count(), 2);
    QTRY_COMPARE(rx.count(), 2);
    link_->close();
    const auto lit = [](const QSignalSpy& spy) {
        QList<bool> states;
        for (const QList<QVariant>& change : spy)
            states << change.at(0).toBool();
        return states;
    };
    QCOMPARE(lit(conn), (QList<bool>{true, false}));
    QCOMPARE(lit(tx), (QList<bool>{true, false}));
    QCOMPARE(lit(rx), (QList<bool>{true, false}));
}

void BoardLinkTest::portLost_data() {
    QTest::addColumn<bool>("onAWrite");
    QTest::newRow("while idle") << false;
    QTest::newRow("on a write") << true;
}

void BoardLinkTest::portLost() {
    QFETCH(bool, onAWrite);
    open();
    link_->write(0x001);
    QVERIFY(waitForReceiveEvents(1));
    QStringList said;
    connect(link_.get(), &BoardLink::closed, this, [&] {
        said << "closed";
        QVERIFY(!link_->isConnected());
    });
    connect(link_.get(), &BoardLink::portLost, this, [&](const QString& reason) {
        said << "lost";
        QVERIFY(!reason.isEmpty());
        QVERIFY(!link_->isConnected());
    });

    board_->unplug();
    if (onAWrite) {
        const auto error = failureOf([&] { link_->write(0x3FF); });
        QVERIFY(error);
        QVERIFY(portErrorText(*error).startsWith("WriteFile function failed (win error code: "));
        QVERIFY(error->alreadyShown());
        QCOMPARE(said, (QStringList{"closed", "lost"})); // told before the write ends
        QCOMPARE(link_->pendingAnswers(), 0);
    }
    QTRY_COMPARE(said, (QStringList{"closed", "lost"}));
    QTest::qWait(100);
    QCOMPARE(said.size(), 2);
    QVERIFY(!link_->isConnected());
}

void BoardLinkTest::writeToAClosedPortFails() {
    QSignalSpy missing(link_.get(), &BoardLink::answerMissing);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto error = failureOf([&] { link_->write(0x3FF); });
        QVERIFY(error);
        QCOMPARE(portErrorText(*error),
                 QStringLiteral("WriteFile function failed (win error code: 9)"));
        QVERIFY(!error->alreadyShown());
    }
    QCOMPARE(link_->pendingAnswers(), 0); // a frame that did not go out is owed nothing
    QCOMPARE(missing.count(), 0);
    QCOMPARE(board_->frameCount(), 0);
}

QTEST_GUILESS_MAIN(BoardLinkTest)
#include "tst_boardlink.moc"
