// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "VirtualBoard.h"
#include "core/AppError.h"
#include "link/ComPort.h"
#include "link/PortErrorText.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Runs ComPort against a VirtualBoard, which plays the device at the far end of a pseudo-terminal.
// Each test gets a fresh board and port from init, and checks what the port reports (signals,
// return values, AppError texts) against what the board saw (frames, their times, terminal flags).
// A test slot with a _data partner runs once per row, with init and cleanup around each run.
// Received bytes are announced from the event loop, so tests that expect them have to spin it with
// a QTRY macro or qWait.
Q_DECLARE_METATYPE(Parity)
Q_DECLARE_METATYPE(StopBits)
Q_DECLARE_METATYPE(FlowControl)

class ComPortTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openFailureLeavesPortClosed_data();
    void openFailureLeavesPortClosed();
    void settingsBecomeQtValues_data();
    void settingsBecomeQtValues();
    void lineSettingsAppliedAtOpening_data();
    void lineSettingsAppliedAtOpening();
    void stopBitsTheLineCannotDo_data();
    void stopBitsTheLineCannotDo();
    void frameOnTheWireAndAnswerAsOneEvent_data();
    void frameOnTheWireAndAnswerAsOneEvent();
    void answersKeepArrivingWhileAHandlerWaits();
    void closingDropsWaitingBytes();
    void lightsFollowOpeningFrameAndAnswer();
    void lostPortClosesOnce();
    void writeToALostPortClosesOnce();
    void pausedLineIsWaitedForWithinTheTimeOut_data();
    void pausedLineIsWaitedForWithinTheTimeOut();
    void onlyXonRestartsAPausedLine();

private:
    QString openedWith(const PortSettings& settings);

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<ComPort> port_;
};

// Qt Test calls this before each test function and each data row, so no run sees settings or an
// open port from an earlier one.
void ComPortTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    port_ = std::make_unique<ComPort>();
    // settings() gives access to the port's own settings, so the assignment takes effect at the
    // next opening. The path must come from the board just made.
    port_->settings().port = board_->portPath();
}

void ComPortTest::cleanup() {
    // The port goes first, so that it closes while its device still exists. The other order would
    // take the terminal away from under a port that may still be open.
    port_.reset();
    board_.reset();
}

// The error text of an opening with these settings, empty when the port opened.
QString ComPortTest::openedWith(const PortSettings& settings) {
    // Replaces all the settings, the device path included. Callers therefore start from a copy of
    // port_->settings() and change only the fields under test.
    port_->settings() = settings;
    try {
        port_->setConnected(true);
    } catch (const AppError& error) {
        return portErrorText(error);
    }
    return {};
}

void ComPortTest::openFailureLeavesPortClosed_data() {
    // True when a second ComPort keeps the device open during the attempt, false when the path
    // leads to no device.
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing device") << false << "Unable to open com port (win error code: 2)";
    // CI runs as root, which TIOCEXCL lets through: the lock file is what holds the device.
    QTest::newRow("held by another port") << true << "Unable to open com port (win error code: 16)";
}

void ComPortTest::openFailureLeavesPortClosed() {
    QFETCH(bool, held);
    QFETCH(QString, text);
    // Made for both rows but opened only in the held one. It lives until the test returns, so it
    // must be closed by hand before port_ can have the device.
    ComPort holder;
    holder.settings().port = board_->portPath();
    if (held) {
        holder.setConnected(true);
    } else {
        port_->settings().port = QStringLiteral("/dev/ondavel-no-such-port");
    }
    QSignalSpy connLight(port_.get(), &ComPort::connLightChanged);

    try {
        port_->setConnected(true);
        // QFAIL leaves the test function at once, so the checks after the try block are reached
        // only by way of the exception.
        QFAIL("the port opened");
    } catch (const AppError& error) {
        QCOMPARE(portErrorText(error), text);
        // A failed opening leaves the reporting to the caller. Compare writeToALostPortClosesOnce,
        // where the error arrives already marked as shown.
        QVERIFY(!error.alreadyShown());
    }
    QVERIFY(!port_->Connected());
    // The light must not flicker: a failed attempt announces neither on nor off.
    QCOMPARE(connLight.count(), 0);

    // Once the cause is gone, the next opening succeeds.
    holder.setConnected(false);
    // This is what removes the cause in the missing device row, where holder was never opened. In
    // the held row the path is already right and closing holder was the remedy.
    port_->settings().port = board_->portPath();
    port_->setConnected(true);
    QVERIFY(port_->Connected());
}

void ComPortTest::settingsBecomeQtValues_data() {
    QTest::addColumn<int>("dataBits");
    // Enum values travel through the data table as QVariant, which is why these types are declared
    // as metatypes at the top.
    QTest::addColumn<StopBits>("stopBits");
    QTest::addColumn<Parity>("parity");
    QTest::addColumn<FlowControl>("flow");
    QTest::addColumn<QSerialPort::DataBits>("qtDataBits");
    QTest::addColumn<QSerialPort::StopBits>("qtStopBits");
    QTest::addColumn<QSerialPort::Parity>("qtParity");
    QTest::addColumn<QSerialPort::FlowControl>("qtFlow");
    // A pseudo-terminal keeps neither parity nor a word size other than 8 bits, so these are
    // checked where the settings become Qt's, one setting changed from the defaults per row.
    const auto row = [](const char* name, int dataBits, StopBits stopBits, Parity parity,
                        FlowControl flow, QSerialPort::DataBits qtDataBits,
                        QSerialPort::StopBits qtStopBits, QSerialPort::Parity qtParity,
                        QSerialPort::FlowControl qtFlow) {
        // Values must be streamed in the order of the addColumn calls. All eight column types
        // differ, so a swapped pair is caught by its type.
        QTest::newRow(name) << dataBits << stopBits << parity << flow << qtDataBits << qtStopBits
                            << qtParity << qtFlow;
    };
    using S = QSerialPort;
    row("defaults", 8, StopBits::One, Parity::None, FlowControl::None, S::Data8, S::OneStop,
        S::NoParity, S::NoFlowControl);
    row("odd parity", 8, StopBits::One, Parity::Odd, FlowControl::None, S::Data8, S::OneStop,
        S::OddParity, S::NoFlowControl);
    row("even parity", 8, StopBits::One, Parity::Even, FlowControl::None, S::Data8, S::OneStop,
        S::EvenParity, S::NoFlowControl);
    row("mark parity", 8, StopBits::One, Parity::Mark, FlowControl::None, S::Data8, S::OneStop,
        S::MarkParity, S::NoFlowControl);
    row("space parity", 8, StopBits::One, Parity::Space, FlowControl::None, S::Data8, S::OneStop,
        S::SpaceParity, S::NoFlowControl);
    row("5 data bits", 5, StopBits::One, Parity::None, FlowControl::None, S::Data5, S::OneStop,
        S::NoParity, S::NoFlowControl);
    row("6 data bits", 6, StopBits::One, Parity::None, FlowControl::None, S::Data6, S::OneStop,
        S::NoParity, S::NoFlowControl);
    row("7 data bits", 7, StopBits::One, Parity::None, FlowControl::None, S::Data7, S::OneStop,
        S::NoParity, S::NoFlowControl);
    // 1.5 stop bits become Qt's TwoStop, because a terminal has a single flag for a longer stop.
    // This holds only together with 5 data bits, hence the second argument of toQtStopBits.
    row("1.5 stop bits with 5 data bits", 5, StopBits::OneAndHalf, Parity::None, FlowControl::None,
        S::Data5, S::TwoStop, S::NoParity, S::NoFlowControl);
    row("2 stop bits", 8, StopBits::Two, Parity::None, FlowControl::None, S::Data8, S::TwoStop,
        S::NoParity, S::NoFlowControl);
    row("hardware flow", 8, StopBits::One, Parity::None, FlowControl::Hardware, S::Data8,
        S::OneStop, S::NoParity, S::HardwareControl);
    row("software flow", 8, StopBits::One, Parity::None, FlowControl::Software, S::Data8,
        S::OneStop, S::NoParity, S::SoftwareControl);
}

void ComPortTest::settingsBecomeQtValues() {
    QFETCH(int, dataBits);
    QFETCH(StopBits, stopBits);
    QFETCH(Parity, parity);
    QFETCH(FlowControl, flow);
    QFETCH(QSerialPort::DataBits, qtDataBits);
    QFETCH(QSerialPort::StopBits, qtStopBits);
    QFETCH(QSerialPort::Parity, qtParity);
    QFETCH(QSerialPort::FlowControl, qtFlow);

    QCOMPARE(toQtDataBits(dataBits), qtDataBits);
    // The result is an optional, so the expected value is wrapped too, and an empty result matches
    // no row. Combinations that are refused are covered by stopBitsTheLineCannotDo.
    QCOMPARE(toQtStopBits(stopBits, dataBits), std::optional(qtStopBits));
    QCOMPARE(toQtParity(parity), qtParity);
    QCOMPARE(toQtFlowControl(flow), qtFlow);
}

void ComPortTest::lineSettingsAppliedAtOpening_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<StopBits>("stopBits");
    QTest::addColumn<FlowControl>("flow");
    QTest::newRow("defaults") << 9600 << StopBits::One << FlowControl::None;
    QTest::newRow("19200, 2 stop bits, hardware")
        << 19200 << StopBits::Two << FlowControl::Hardware;
    QTest::newRow("115200, software") << 115200 << StopBits::One << FlowControl::Software;
}

void ComPortTest::lineSettingsAppliedAtOpening() {
    QFETCH(int, baud);
    QFETCH(StopBits, stopBits);
    QFETCH(FlowControl, flow);
    // A copy, so that the board's path and the fields not under test stay as init left them.
    PortSettings settings = port_->settings();
    settings.baudRate = baud;
    settings.stopBits = stopBits;
    settings.flowControl = flow;

    // Comparing texts instead of a bool puts the port's own error message into the test's failure
    // output.
    QCOMPARE(openedWith(settings), QString());
    // Both ends of a pseudo-terminal share one set of line settings, so the board can read back
    // what the port has applied.
    const termios line = board_->lineSettings();
    QCOMPARE(VirtualBoard::baudOf(line), baud);
    // A pseudo-terminal always keeps 8 bits without parity, so only these can be read back.
    QCOMPARE(bool(line.c_cflag & CSTOPB), stopBits == StopBits::Two);
    // Each flag is checked for being off as well as on. In the 19200 row CSTOPB and CRTSCTS must
    // be set and IXON and IXOFF clear; in the defaults row all four are clear.
    QCOMPARE(bool(line.c_cflag & CRTSCTS), flow == FlowControl::Hardware);
    QCOMPARE(bool(line.c_iflag & IXON), flow == FlowControl::Software);
    QCOMPARE(bool(line.c_iflag & IXOFF), flow == FlowControl::Software);
    QVERIFY(!(line.c_iflag & IXANY)); // only XON restarts a line the board has stopped
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(line.c_cflag & PARENB));
    // Raw: every byte passes unchanged both ways.
    QCOMPARE(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    // With output processing on, the terminal could turn a 0x0A inside a frame into CR LF.
    QCOMPARE(line.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), tcflag_t(0));
    // Without CREAD the terminal would not receive, and no answer could come in.
    QVERIFY(line.c_cflag & CREAD);
}

void ComPortTest::stopBitsTheLineCannotDo_data() {
    QTest::addColumn<StopBits>("stopBits");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5 with 8 bits")
        << StopBits::OneAndHalf << 8 << "SetCommState function failed (win error code: 22)";
    QTest::newRow("2 with 5 bits")
        << StopBits::Two << 5 << "SetCommState function failed (win error code: 22)";
    // The same 1.5 that is refused with 8 bits is accepted with 5. The empty text marks this as
    // the row that opens.
    QTest::newRow("1.5 with 5 bits") << StopBits::OneAndHalf << 5 << QString();
}

void ComPortTest::stopBitsTheLineCannotDo() {
    QFETCH(StopBits, stopBits);
    QFETCH(int, dataBits);
    QFETCH(QString, text);
    PortSettings settings = port_->settings();
    settings.stopBits = stopBits;
    settings.dataBits = dataBits;

    QCOMPARE(openedWith(settings), text);
    QCOMPARE(port_->Connected(), text.isEmpty());
    if (text.isEmpty()) // the terminal's one "long stop" flag, which a 5-bit word reads as 1.5
        QVERIFY(board_->lineSettings().c_cflag & CSTOPB);
    // A refused setting releases the device: another port object can have it.
    ComPort other;
    other.settings().port = board_->portPath();
    // Skipped in the accepted row, where port_ still holds the device and a second opening would
    // fail like the "held by another port" row.
    if (!text.isEmpty()) {
        other.setConnected(true);
        QVERIFY(other.Connected());
    }
}

void ComPortTest::frameOnTheWireAndAnswerAsOneEvent_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("U") << QByteArray("U");
    QTest::newRow("55 55 in one write") << QByteArray("UU");
    QTest::newRow("78 55 in one write") << QByteArray("xU");
}

void ComPortTest::frameOnTheWireAndAnswerAsOneEvent() {
    QFETCH(QByteArray, answer);
    board_->setAnswer(answer);
    port_->setConnected(true);
    QList<QByteArray> events;
    connect(port_.get(), &ComPort::OnRxChar, this, [&](int count) {
        QByteArray bytes(count, '\0');
        // On a mismatch QCOMPARE leaves only this lambda, not the test. The bytes are then not
        // recorded, so the comparison of events below fails as well.
        QCOMPARE(port_->Read(bytes.data(), count), qint64(count));
        events << bytes;
    });

    const QByteArray frame("\x02\x0A", 2); // 0x0A must not become CR LF
    QCOMPARE(port_->Write(frame.constData(), frame.size()), qint64(2));
    // Write returning does not mean that the board has read the bytes yet, so wait before looking
    // at its frames.
    QVERIFY(board_->waitForFrames(1));
    QCOMPARE(board_->frames(), QList<QByteArray>{frame});
    QTRY_COMPARE(events, QList<QByteArray>{answer});
    // An answer "UU" split in two already fails above, since events would hold "U" twice. This
    // wait is for a surplus event that follows a correct one.
    QTest::qWait(50);
    QCOMPARE(events.size(), 1);
}

void ComPortTest::answersKeepArrivingWhileAHandlerWaits() {
    // A receive handler that shows a box runs a nested event loop: answers that arrive meanwhile
    // are handled inside it, not held back until the box is closed.
    port_->setConnected(true);
    int events = 0;
    int eventsSeenByFirstHandler = 0;
    connect(port_.get(), &ComPort::OnRxChar, this, [&](int count) {
        QByteArray bytes(count, '\0');
        // Reads the announced bytes before waiting, so that the first answer is no longer pending
        // when the second arrives.
        port_->Read(bytes.data(), count);
        // Only the first call sends and waits. The nested call raises events to 2 and skips the
        // branch, which ends the outer wait.
        if (++events == 1) {
            board_->send("U");
            // qWaitFor spins the event loop as an open box would. If the port held back further
            // answers until this handler returned, events would stay at 1 and the wait would give
            // up after 2 seconds.
            QVERIFY(QTest::qWaitFor([&] { return events == 2; }, 2000));
            eventsSeenByFirstHandler = events;
        }
    });
    board_->send("U");
    QTRY_COMPARE(events, 2);
    // The total alone proves little, as it would also reach 2 with the second answer handled late.
    // This value shows that it was handled inside the first call.
    QCOMPARE(eventsSeenByFirstHandler, 2);
}

void ComPortTest::closingDropsWaitingBytes() {
    port_->setConnected(true);
    QSignalSpy received(port_.get(), &ComPort::OnRxChar);
    board_->send("U");
    QThread::msleep(50); // in the terminal, not yet seen by the event loop
    port_->setConnected(false);
    // Reopening is part of the check: bytes left in the terminal could otherwise turn up as input
    // of the new connection.
    port_->setConnected(true);
    QTest::qWait(200);
    QCOMPARE(received.count(), 0);
}

void ComPortTest::lightsFollowOpeningFrameAndAnswer() {
    QStringList log;
    // All four signals write to one log, so their order can be checked and not just their number.
    connect(port_.get(), &ComPort::connLightChanged, this,
            [&](bool lit) { log << (lit ? "conn on" : "conn off"); });
    connect(port_.get(), &ComPort::txLightChanged, this,
            [&](bool lit) { log << (lit ? "tx on" : "tx off"); });
    connect(port_.get(), &ComPort::rxLightChanged, this,
            [&](bool lit) { log << (lit ? "rx on" : "rx off"); });
    connect(port_.get(), &ComPort::OnRxChar, this, [&](int count) {
        log << "OnRxChar";
        QByteArray bytes(count, '\0');
        port_->Read(bytes.data(), count);
    });

    port_->setConnected(true);
    // No event loop has run since the opening, so the light must have been switched within
    // setConnected itself.
    QCOMPARE(log, QStringList{"conn on"});
    // The length is given because the frame starts with a zero byte, where a C string would end.
    // The board answers without setAnswer having been called, and that answer drives the rx
    // entries below.
    port_->Write("\x00\x01", 2);
    // On while the write is waited for, out only once the writer has returned to the event loop.
    QCOMPARE(log, (QStringList{"conn on", "tx on"}));
    // The two lights go out independently, so wait for both before judging the order.
    QTRY_VERIFY(log.contains("rx off") && log.contains("tx off"));
    // tx and rx entries are compared separately, because how they interleave is not fixed.
    QCOMPARE(log.mid(1).filter("tx"), (QStringList{"tx on", "tx off"}));
    // The match is case-sensitive: "rx" alone would miss "OnRxChar", hence the second alternative.
    QCOMPARE(log.mid(1).filter(QRegularExpression("rx|OnRxChar")),
             (QStringList{"rx on", "OnRxChar", "rx off"}));

    port_->setConnected(false);
    QCOMPARE(log.last(), QStringLiteral("conn off"));
}

void ComPortTest::lostPortClosesOnce() {
    port_->setConnected(true);
    QSignalSpy lost(port_.get(), &ComPort::portLost);
    // Attached after the opening, so that the one signal counted below is the light going out.
    QSignalSpy connLight(port_.get(), &ComPort::connLightChanged);

    board_->unplug();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!port_->Connected());
    QCOMPARE(connLight.count(), 1);
    QCOMPARE(connLight.first().first().toBool(), false);
    // Gives a second report of the same loss time to appear; the count must stay at 1.
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
}

void ComPortTest::writeToALostPortClosesOnce() {
    port_->setConnected(true);
    QSignalSpy lost(port_.get(), &ComPort::portLost);
    // The event loop is not spun between this and the write, so the loss is left for Write to run
    // into.
    board_->unplug();

    try {
        port_->Write("\x00\x01", 2);
        QFAIL("the write succeeded");
    } catch (const AppError& error) {
        // The exception still ends the caller's work, but portLost has reported the loss, so the
        // error is marked to keep it from being shown twice.
        QVERIFY2(error.alreadyShown(), qPrintable(portErrorText(error)));
    }
    QCOMPARE(lost.count(), 1); // told before the caller ends
    QVERIFY(!port_->Connected());
    // Events still queued for the lost device are handled now and must not announce the loss
    // again.
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
}

void ComPortTest::pausedLineIsWaitedForWithinTheTimeOut_data() {
    QTest::addColumn<int>("xonAfterMs");
    QTest::addColumn<bool>("written");
    // A frame's time-out is 1200 ms.
    QTest::newRow("XON after 200 ms") << 200 << true;
    // Comes 300 ms after the time-out, so the frame is given up, yet the line recovers in time for
    // the second half of the test.
    QTest::newRow("XON after the time-out") << 1500 << false;
}

void ComPortTest::pausedLineIsWaitedForWithinTheTimeOut() {
    QFETCH(int, xonAfterMs);
    QFETCH(bool, written);
    // Must be set before opening. Without software flow the terminal would not act on the board's
    // pause.
    port_->settings().flowControl = FlowControl::Software;
    port_->setConnected(true);
    QSignalSpy lost(port_.get(), &ComPort::portLost);
    QVERIFY(board_->pauseLine());
    // Taken before XON is scheduled, so a time measured from here cannot come out shorter than the
    // delay.
    const auto start = VirtualBoard::Clock::now();
    board_->send(QByteArray(1, VirtualBoard::Xon), std::chrono::milliseconds(xonAfterMs));

    const QByteArray frame("\x02\x01", 2);
    try {
        QCOMPARE(port_->Write(frame.constData(), frame.size()), qint64(2));
        // Fails the 1500 ms row if Write reports success although the line was still paused.
        QVERIFY(written);
        QVERIFY(board_->waitForFrames(1));
        QVERIFY(board_->frameTime(0) - start >= std::chrono::milliseconds(xonAfterMs));
    } catch (const AppError& error) {
        QVERIFY2(!written, qPrintable(portErrorText(error)));
        QCOMPARE(portErrorText(error),
                 QStringLiteral("WriteFile function failed (win error code: 110)"));
        QVERIFY(!error.alreadyShown());
        // Guards against giving up early: the error may come only after the full time-out.
        QVERIFY(VirtualBoard::Clock::now() - start >= 1200ms);
    }
    // A pause is no loss: the port stays open and takes the next frame once the line goes on.
    QVERIFY(port_->Connected());
    // After a time-out the line is still paused for about 300 ms, and writing now would only use
    // up part of the next frame's waiting time.
    QTRY_VERIFY(board_->programCanWrite());
    const QByteArray next("\x00\x80", 2);
    QCOMPARE(port_->Write(next.constData(), next.size()), qint64(2));
    // When the first frame was dropped, next is the only one the board gets, hence 1 instead of 2.
    QVERIFY(board_->waitForFrames(written ? 2 : 1));
    QTest::qWait(100);
    // A dropped frame never reaches the board late, glued to the next one.
    QCOMPARE(board_->frames(),
             written ? QList<QByteArray>({frame, next}) : QList<QByteArray>{next});
    QCOMPARE(lost.count(), 0);
    QVERIFY(port_->Connected());
}

void ComPortTest::onlyXonRestartsAPausedLine() {
    port_->settings().flowControl = FlowControl::Software;
    port_->setConnected(true);
    // Read as the window's receive handler does: a byte left waiting would be announced again.
    QByteArray received;
    connect(port_.get(), &ComPort::OnRxChar, this, [&](int count) {
        QByteArray bytes(count, '\0');
        // Cuts the buffer to what was really read, so that padding zeros do not end up in
        // received.
        bytes.resize(port_->Read(bytes.data(), count));
        received += bytes;
    });
    board_->setAnswer({}); // the frame written below gets no answer: only the earlier one counts
    QVERIFY(board_->pauseLine());
    // Reaches the port while the line is paused. If any byte could restart output, the frame would
    // leave now instead of 400 ms later.
    board_->send("U"); // an answer to an earlier frame
    // Computed before the XON is scheduled, so it is never later than the real one and the
    // comparison below cannot fail by a hair.
    const auto xonAt = VirtualBoard::Clock::now() + 400ms;
    board_->send(QByteArray(1, VirtualBoard::Xon), 400ms);

    QCOMPARE(port_->Write("\x00\x01", 2), qint64(2));
    QVERIFY(board_->waitForFrames(1));
    QVERIFY(board_->frameTime(0) >= xonAt);
    QTRY_COMPARE(received, QByteArray("U")); // the answer is still delivered, and only it
}

// Starts an application without a GUI, so no display is needed. The .moc include has to follow
// because a Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(ComPortTest)
#include "tst_comport.moc"
