#include "VirtualBoard.h"
#include "core/AppError.h"
#include "link/ComPort.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

class ComPortTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openFailureLeavesPortClosed_data();
    void openFailureLeavesPortClosed();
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

private:
    QString openedWith(const PortSettings& settings);

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<ComPort> port_;
};

void ComPortTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    port_ = std::make_unique<ComPort>();
    port_->settings().port = board_->portPath();
}

void ComPortTest::cleanup() {
    port_.reset();
    board_.reset();
}

// The error text of an opening with these settings, empty when the port opened.
QString ComPortTest::openedWith(const PortSettings& settings) {
    port_->settings() = settings;
    try {
        port_->setConnected(true);
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

void ComPortTest::openFailureLeavesPortClosed_data() {
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing device") << false << "Unable to open com port (win error code: 2)";
    // CI runs as root, which TIOCEXCL lets through: the lock file is what holds the device.
    QTest::newRow("held by another port") << true << "Unable to open com port (win error code: 16)";
}

void ComPortTest::openFailureLeavesPortClosed() {
    QFETCH(bool, held);
    QFETCH(QString, text);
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
        QFAIL("the port opened");
    } catch (const AppError& error) {
        QCOMPARE(error.message(), text);
        QVERIFY(!error.alreadyShown());
    }
    QVERIFY(!port_->Connected());
    QCOMPARE(connLight.count(), 0);

    // Once the cause is gone, the next opening succeeds.
    holder.setConnected(false);
    port_->settings().port = board_->portPath();
    port_->setConnected(true);
    QVERIFY(port_->Connected());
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
    PortSettings settings = port_->settings();
    settings.baudRate = baud;
    settings.stopBits = stopBits;
    settings.flowControl = flow;

    QCOMPARE(openedWith(settings), QString());
    const termios line = board_->lineSettings();
    QCOMPARE(VirtualBoard::baudOf(line), baud);
    // A pseudo-terminal always keeps 8 bits without parity, so only these can be read back.
    QCOMPARE(bool(line.c_cflag & CSTOPB), stopBits == StopBits::Two);
    QCOMPARE(bool(line.c_cflag & CRTSCTS), flow == FlowControl::Hardware);
    QCOMPARE(bool(line.c_iflag & IXON), flow == FlowControl::Software);
    QCOMPARE(bool(line.c_iflag & IXOFF), flow == FlowControl::Software);
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(line.c_cflag & PARENB));
    // Raw: every byte passes unchanged both ways.
    QCOMPARE(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(line.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), tcflag_t(0));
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
    // A refused setting releases the device: another port object can have it.
    ComPort other;
    other.settings().port = board_->portPath();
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
        QCOMPARE(port_->Read(bytes.data(), count), qint64(count));
        events << bytes;
    });

    const QByteArray frame("\x02\x0A", 2); // 0x0A must not become CR LF
    QCOMPARE(port_->Write(frame.constData(), frame.size()), qint64(2));
    QVERIFY(board_->waitForFrames(1));
    QCOMPARE(board_->frames(), QList<QByteArray>{frame});
    QTRY_COMPARE(events, QList<QByteArray>{answer});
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
        port_->Read(bytes.data(), count);
        if (++events == 1) {
            board_->send("U");
            QVERIFY(QTest::qWaitFor([&] { return events == 2; }, 2000));
            eventsSeenByFirstHandler = events;
        }
    });
    board_->send("U");
    QTRY_COMPARE(events, 2);
    QCOMPARE(eventsSeenByFirstHandler, 2);
}

void ComPortTest::closingDropsWaitingBytes() {
    port_->setConnected(true);
    QSignalSpy received(port_.get(), &ComPort::OnRxChar);
    board_->send("U");
    QThread::msleep(50); // in the terminal, not yet seen by the event loop
    port_->setConnected(false);
    port_->setConnected(true);
    QTest::qWait(200);
    QCOMPARE(received.count(), 0);
}

void ComPortTest::lightsFollowOpeningFrameAndAnswer() {
    QStringList log;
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
    QCOMPARE(log, QStringList{"conn on"});
    port_->Write("\x00\x01", 2);
    // On while the write is waited for, out only once the writer has returned to the event loop.
    QCOMPARE(log, (QStringList{"conn on", "tx on"}));
    QTRY_VERIFY(log.contains("rx off") && log.contains("tx off"));
    QCOMPARE(log.mid(1).filter("tx"), (QStringList{"tx on", "tx off"}));
    QCOMPARE(log.mid(1).filter(QRegularExpression("rx|OnRxChar")),
             (QStringList{"rx on", "OnRxChar", "rx off"}));

    port_->setConnected(false);
    QCOMPARE(log.last(), QStringLiteral("conn off"));
}

void ComPortTest::lostPortClosesOnce() {
    port_->setConnected(true);
    QSignalSpy lost(port_.get(), &ComPort::portLost);
    QSignalSpy connLight(port_.get(), &ComPort::connLightChanged);

    board_->unplug();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!port_->Connected());
    QCOMPARE(connLight.count(), 1);
    QCOMPARE(connLight.first().first().toBool(), false);
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
}

void ComPortTest::writeToALostPortClosesOnce() {
    port_->setConnected(true);
    QSignalSpy lost(port_.get(), &ComPort::portLost);
    board_->unplug();

    try {
        port_->Write("\x00\x01", 2);
        QFAIL("the write succeeded");
    } catch (const AppError& error) {
        QVERIFY2(error.alreadyShown(), qPrintable(error.message()));
    }
    QCOMPARE(lost.count(), 1); // told before the caller ends
    QVERIFY(!port_->Connected());
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
}

QTEST_GUILESS_MAIN(ComPortTest)
#include "tst_comport.moc"
