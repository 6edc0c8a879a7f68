// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board link on its own, without a window: frames, the count of answers owed and what it
// reports, on each line it can open: the serial port with the virtual board on a pseudo-terminal
// at its end, and the board simulated inside the program. One table of cases serves both.
#include "Frames.h"
#include "VirtualBoard.h"
#include "core/AppError.h"
#include "link/BoardLink.h"
#include "link/PortErrorText.h"
#include "link/PortList.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

enum class Line { Serial, Simulated };
Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(StopBits)
Q_DECLARE_METATYPE(Parity)

namespace {

// The far end of the line, as a test drives it.
class BoardEnd {
public:
    virtual ~BoardEnd() = default;
    // What the board answers each frame: "U" at first; empty: nothing.
    virtual void setAnswer(const QByteArray& answer) = 0;
    // Bytes of the board's own, outside of any answer.
    virtual void send(const QByteArray& bytes) = 0;
    virtual QList<QByteArray> frames() const = 0;
    // Handles events until `count` frames in all have reached the board.
    virtual bool waitForFrames(int count) = 0;
};

class VirtualBoardEnd : public BoardEnd {
public:
    explicit VirtualBoardEnd(BoardLink& link) { link.settings().port = board.portPath(); }
    void setAnswer(const QByteArray& answer) override { board.setAnswer(answer); }
    void send(const QByteArray& bytes) override { board.send(bytes); }
    QList<QByteArray> frames() const override { return board.frames(); }
    bool waitForFrames(int count) override { return board.waitForFrames(count); }

    VirtualBoard board;
};

class SimulatedBoardEnd : public BoardEnd {
public:
    explicit SimulatedBoardEnd(BoardLink& link)
        : board(link.simulatedBoard()), received(&board, &SimulatedBoard::frameReceived) {
        link.settings().port = simulatedBoardName();
    }
    void setAnswer(const QByteArray& answer) override { board.board().setAnswer(answer); }
    void send(const QByteArray& bytes) override { board.putOnLine(bytes); }
    QList<QByteArray> frames() const override {
        QList<QByteArray> frames;
        for (const QList<QVariant>& frame : received)
            frames << frame.at(0).toByteArray();
        return frames;
    }
    bool waitForFrames(int count) override {
        return QTest::qWaitFor([&] { return received.count() >= count; }, 2000);
    }

    SimulatedBoard& board;
    QSignalSpy received;
};

// The rows of a case, once for each line: `addRow` adds the case's own columns.
void forEachLine(const char* name, const std::function<void(QTestData&)>& addRow) {
    for (const auto& [line, lineName] :
         {std::pair(Line::Serial, "serial port"), std::pair(Line::Simulated, "simulated board")}) {
        QTestData& row = *name ? QTest::addRow("%s: %s", lineName, name) << line
                               : QTest::newRow(lineName) << line;
        addRow(row);
    }
}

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
    void answerOwedWhenClosedIsReportedAfterReopening_data() { eachLine(); }
    void answerOwedWhenClosedIsReportedAfterReopening();
    void wrongAnswerReportedOnceUntilTheNextFrame_data() { eachLine(); }
    void wrongAnswerReportedOnceUntilTheNextFrame();
    void bytesFromBeforeAnOpeningAnswerNothing_data();
    void bytesFromBeforeAnOpeningAnswerNothing();
    void openingAndClosingAreReportedOnce_data() { eachLine(); }
    void openingAndClosingAreReportedOnce();
    void openingFailureLeavesItClosed_data();
    void openingFailureLeavesItClosed();
    void lightsFollowOpeningFrameAndAnswer_data() { eachLine(); }
    void lightsFollowOpeningFrameAndAnswer();
    void portLost_data();
    void portLost();
    void writeToAClosedPortFails_data() { eachLine(); }
    void writeToAClosedPortFails();
    void simulatedBoardTakesTheLinesTime_data();
    void simulatedBoardTakesTheLinesTime();

private:
    // The table of a case that has no columns of its own.
    static void eachLine();
    void open();
    // Handles events until `count` receive events in all have come.
    bool waitForReceiveEvents(int count);
    // The virtual board at the serial port's end; null on the simulated line.
    VirtualBoard* virtualBoard();

    std::unique_ptr<BoardLink> link_;
    std::unique_ptr<BoardEnd> board_;
    std::unique_ptr<QSignalSpy> receiveEvents_;
};

void BoardLinkTest::eachLine() {
    QTest::addColumn<Line>("line");
    forEachLine("", [](QTestData&) {});
}

void BoardLinkTest::init() {
    link_ = std::make_unique<BoardLink>();
    QFETCH(Line, line);
    if (line == Line::Serial)
        board_ = std::make_unique<VirtualBoardEnd>(*link_);
    else
        board_ = std::make_unique<SimulatedBoardEnd>(*link_);
    receiveEvents_ = std::make_unique<QSignalSpy>(link_.get(), &BoardLink::bytesWaiting);
}

void BoardLinkTest::cleanup() {
    receiveEvents_.reset();
    board_.reset();
    link_.reset();
}

VirtualBoard* BoardLinkTest::virtualBoard() {
    auto* end = dynamic_cast<VirtualBoardEnd*>(board_.get());
    return end ? &end->board : nullptr;
}

void BoardLinkTest::open() {
    link_->open();
    QVERIFY(link_->isConnected());
}

bool BoardLinkTest::waitForReceiveEvents(int count) {
    return QTest::qWaitFor([&] { return receiveEvents_->count() >= count; }, 2000);
}

void BoardLinkTest::answerRules_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("beforeFirstFrame");
    // A frame after which the board sends one more 'U' of its own, as an event of its own.
    QTest::addColumn<int>("surplusAfterFrame");
    QTest::addColumn<int>("frames");
    // Missing answers and wrong answers reported so far, after each frame.
    QTest::addColumn<QList<int>>("missingAfterFrame");
    QTest::addColumn<QList<int>>("wrongAfterFrame");

    forEachLine("one answer per frame", [](QTestData& row) {
        row << QByteArray("U") << QByteArray() << 0 << 10 << QList<int>(10, 0) << QList<int>(10, 0);
    });
    forEachLine("silent board: 2nd, 4th, 6th frame", [](QTestData& row) {
        row << QByteArray() << QByteArray() << 0 << 6 << QList<int>{0, 1, 1, 2, 2, 3}
            << QList<int>(6, 0);
    });
    forEachLine("55 55 in one event counts once", [](QTestData& row) {
        row << QByteArray("UU") << QByteArray() << 0 << 4 << QList<int>(4, 0) << QList<int>(4, 0);
    });
    forEachLine("78 55: wrong, yet one answer", [](QTestData& row) {
        row << QByteArray("xU") << QByteArray() << 0 << 3 << QList<int>(3, 0)
            << QList<int>{1, 2, 3};
    });
    forEachLine("a byte before any frame", [](QTestData& row) {
        row << QByteArray("U") << QByteArray("U") << 0 << 3 << QList<int>{1, 1, 1}
            << QList<int>(3, 0);
    });
    forEachLine("a surplus answer", [](QTestData& row) {
        row << QByteArray("U") << QByteArray() << 2 << 4 << QList<int>{0, 0, 1, 1}
            << QList<int>(4, 0);
    });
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
    // A line inside the program holds nothing while it is closed: only the serial port can.
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("openedBefore");
    QTest::newRow("serial port: first opening") << Line::Serial << false;
    QTest::newRow("serial port: reopening") << Line::Serial << true;
}

void BoardLinkTest::bytesFromBeforeAnOpeningAnswerNothing() {
    QFETCH(bool, openedBefore);
    if (openedBefore) {
        open();
        link_->close();
    }
    board_->send("UU");
    QTRY_COMPARE(virtualBoard()->bytesWaitingAtProgram(), 2);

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

void BoardLinkTest::openingFailureLeavesItClosed_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("noDevice");
    QTest::addColumn<StopBits>("stopBits");
    QTest::addColumn<QString>("text");
    QTest::newRow("serial port: no such device")
        << Line::Serial << true << StopBits::One << "Unable to open com port (win error code: 2)";
    forEachLine("1.5 stop bits with 8 data bits", [](QTestData& row) {
        row << false << StopBits::OneAndHalf << "SetCommState function failed (win error code: 22)";
    });
}

void BoardLinkTest::openingFailureLeavesItClosed() {
    QFETCH(bool, noDevice);
    QFETCH(StopBits, stopBits);
    QFETCH(QString, text);
    if (noDevice)
        link_->settings().port = QStringLiteral("/dev/ondavel-no-such-port");
    link_->settings().stopBits = stopBits;
    QSignalSpy opened(link_.get(), &BoardLink::opened);
    QSignalSpy conn(link_.get(), &BoardLink::connLightChanged);
    const auto error = failureOf([&] { link_->open(); });
    QVERIFY(error);
    QCOMPARE(portErrorText(*error), text);
    QVERIFY(!link_->isConnected());
    QCOMPARE(opened.count(), 0);
    QCOMPARE(conn.count(), 0);

    link_->settings().stopBits = StopBits::One;
    if (!noDevice) {
        open(); // a later opening with settings the line can do succeeds
        QCOMPARE(opened.count(), 1);
    }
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
    // A board inside the program cannot be unplugged.
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("onAWrite");
    QTest::newRow("serial port: while idle") << Line::Serial << false;
    QTest::newRow("serial port: on a write") << Line::Serial << true;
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

    virtualBoard()->unplug();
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
    QVERIFY(board_->frames().isEmpty());
}

void BoardLinkTest::simulatedBoardTakesTheLinesTime_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<Parity>("parity");
    QTest::addColumn<StopBits>("stopBits");
    // Two frame characters, then the answer's: bits each.
    QTest::addColumn<double>("bitsPerCharacter");
    QTest::newRow("300 8N1") << Line::Simulated << 300 << 8 << Parity::None << StopBits::One
                             << 10.0;
    QTest::newRow("300 7E2") << Line::Simulated << 300 << 7 << Parity::Even << StopBits::Two
                             << 11.0;
    QTest::newRow("600 5N1.5") << Line::Simulated << 600 << 5 << Parity::None
                               << StopBits::OneAndHalf << 7.5;
}

void BoardLinkTest::simulatedBoardTakesTheLinesTime() {
    QFETCH(int, baudRate);
    QFETCH(int, dataBits);
    QFETCH(Parity, parity);
    QFETCH(StopBits, stopBits);
    QFETCH(double, bitsPerCharacter);
    PortSettings& settings = link_->settings();
    settings.baudRate = baudRate;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    open();
    const double characterMs = bitsPerCharacter * 1000 / baudRate;
    QSignalSpy tx(link_.get(), &BoardLink::txLightChanged);
    QSignalSpy answered(link_.get(), &BoardLink::answered);
    QElapsedTimer clock;
    clock.start();
    link_->write(0x2A5);
    QCOMPARE(tx.count(), 1); // lit as the frame is handed over

    // Never sooner than the line allows; the bounds after are only there to end the wait.
    QVERIFY(QTest::qWaitFor([&] { return tx.count() == 2; }, 2000));
    const auto frameAtBoard = double(clock.nsecsElapsed()) / 1e6;
    QVERIFY(board_->waitForFrames(1));
    QVERIFY(QTest::qWaitFor([&] { return answered.count() == 1; }, 2000));
    const auto answerAtProgram = double(clock.nsecsElapsed()) / 1e6;
    QVERIFY2(frameAtBoard >= 2 * characterMs, qPrintable(QString::number(frameAtBoard)));
    QVERIFY2(answerAtProgram >= 3 * characterMs, qPrintable(QString::number(answerAtProgram)));
    QCOMPARE(board_->frames(), QList<QByteArray>{frameOf(0x2A5)});
    QCOMPARE(int(link_->simulatedBoard().board().outputs()), 0x2A5);
    QCOMPARE(link_->pendingAnswers(), 0);
}

QTEST_GUILESS_MAIN(BoardLinkTest)
#include "tst_boardlink.moc"
