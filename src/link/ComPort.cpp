// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/ComPort.h"

#include "core/AppError.h"
#include "link/DevicePath.h"

#include <QDeadlineTimer>
#include <QSignalBlocker>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

using Kind = AppError::Kind;

// QSerialPort keeps the system's error only as its text; find the code that has that text.
// Errors of Qt's own (a lock file held, a setting Qt refuses) take the given code instead.
int systemErrorCode(const QSerialPort& port, int fallback) {
    const QString text = port.errorString();
    for (int code = 1; code < 256; ++code) {
        if (qt_error_string(code) == text) {
            return code;
        }
    }
    return fallback;
}

int openErrorCode(const QSerialPort& port) {
    switch (port.error()) {
    case QSerialPort::PermissionError:
        // Held by another program: its lock file is there, as TIOCEXCL would say.
        return systemErrorCode(port, EBUSY);
    case QSerialPort::DeviceNotFoundError:
        return systemErrorCode(port, ENOENT);
    default:
        return systemErrorCode(port, EIO);
    }
}

// A write the line cannot take now (stopped by XOFF or CTS, the adapter's buffers full) is
// refused with EAGAIN, which Qt reports as a resource error like a vanished device. It is a
// pause as long as the device still answers a request of its own; a device that has hung up
// refuses every request.
bool isPause(const QSerialPort& port) {
    const int code = systemErrorCode(port, 0);
    if (code != EAGAIN && code != EWOULDBLOCK && code != EINTR) {
        return false;
    }
    int queued = 0;
    return ::ioctl(port.handle(), TIOCOUTQ, &queued) == 0;
}

// Qt reads when the event loop saw bytes waiting; when they were taken meanwhile (the line
// looked at before a verdict), its read finds none and it reports a read error, with whatever
// errno was left. A line that has not hung up and has nothing waiting has not failed.
bool isEmptyRead(const QSerialPort& port, QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ReadError)
        return false;
    pollfd line{port.handle(), POLLIN, 0};
    return ::poll(&line, 1, 0) >= 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool isLossOfDevice(const QSerialPort& port, QSerialPort::SerialPortError error) {
    const bool failed = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                        error == QSerialPort::WriteError;
    return failed && !isPause(port);
}

} // namespace

ComPort::ComPort(QObject* parent) : BoardLine(parent) {
    connect(&port_, &QSerialPort::errorOccurred, this, &ComPort::onErrorOccurred);
    connect(&port_, &QSerialPort::readyRead, this, &ComPort::onReadyRead);
    outputDrained_.setSingleShot(true);
    connect(&outputDrained_, &QTimer::timeout, this, &ComPort::checkOutputDrained);
}

ComPort::~ComPort() {
    const QSignalBlocker quiet(this);
    if (port_.isOpen()) {
        close();
    }
}

bool ComPort::Connected() const {
    return port_.isOpen();
}

void ComPort::open() {
    ++session_;
    lossPending_ = false;
    // The device itself, not the name it was reached by: its lock file is then the one every
    // other program takes for it, so that a link and its device cannot be opened side by side.
    port_.setPortName(devicePath(settings_.port));
    // Open with settings every line accepts, then apply the chosen ones: a device that cannot
    // be opened and a setting the device refuses are different faults for the user.
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        throw AppError(Kind::PortUnopened, openErrorCode(port_));
    }
    try {
        applyLineSettings();
        onlyXonRestartsOutput();
        holdModemLinesInactive();
    } catch (...) {
        close();
        throw;
    }
    // Bytes the line held from before this opening answer no frame of it; counted as answers
    // they would throw the acknowledgement count off for the whole session.
    port_.clear(QSerialPort::Input);
    port_.clearError();
    setConnLight(true);
}

void ComPort::applyLineSettings() {
    const auto stopBits = toQtStopBits(settings_.stopBits, settings_.dataBits);
    const bool applied = stopBits && port_.setBaudRate(settings_.baudRate) &&
                         port_.setDataBits(toQtDataBits(settings_.dataBits)) &&
                         port_.setParity(toQtParity(settings_.parity)) &&
                         port_.setStopBits(*stopBits) &&
                         port_.setFlowControl(toQtFlowControl(settings_.flowControl));
    if (!applied) {
        // A pair of settings the line cannot do, or one the driver refused.
        const int code = stopBits ? systemErrorCode(port_, EINVAL) : EINVAL;
        throw AppError(Kind::LineSettingsRefused, code);
    }
}

void ComPort::onlyXonRestartsOutput() {
    if (settings_.flowControl != FlowControl::Software) {
        return;
    }
    // Qt's software flow control also sets IXANY: any byte from the board, its answer to an
    // earlier frame included, would restart a line the board has stopped.
    termios line{};
    if (::tcgetattr(port_.handle(), &line) == -1) {
        throw AppError(Kind::LineSettingsRefused, errno);
    }
    line.c_iflag &= ~tcflag_t(IXANY);
    if (::tcsetattr(port_.handle(), TCSANOW, &line) == -1) {
        throw AppError(Kind::LineSettingsRefused, errno);
    }
}

void ComPort::holdModemLinesInactive() {
    // Linux raises DTR and RTS when a tty opens; drop them again at once. A pseudo-terminal or
    // an adapter without modem lines refuses the request ("Inappropriate ioctl"): nothing to hold.
    const auto refusedByDevice = [this](bool done) {
        return !done && port_.error() != QSerialPort::UnsupportedOperationError;
    };
    if (refusedByDevice(port_.setDataTerminalReady(false)) ||
        (settings_.flowControl != FlowControl::Hardware &&
         refusedByDevice(port_.setRequestToSend(false)))) {
        throw AppError(Kind::LineSettingsRefused, systemErrorCode(port_, EIO));
    }
}

void ComPort::close() {
    outputDrained_.stop();
    // A device that has gone away cannot be purged; it is closed all the same, or the user could
    // never close it.
    port_.clear(QSerialPort::AllDirections);
    port_.close();
    lossPending_ = false;
    setTxLight(false);
    setRxLight(false);
    setConnLight(false);
}

void ComPort::loseConnection(const QString& reason) {
    close();
    emit portLost(reason);
}

qint64 ComPort::Write(const char* data, qint64 length) {
    if (!port_.isOpen()) {
        throw AppError(Kind::WriteFailed, EBADF);
    }
    if (length <= 0) {
        return 0;
    }
    port_.write(data, length);
    port_.flush(); // hands the bytes to the system now, before the light and the wait
    setTxLight(true);
    QDeadlineTimer deadline(1000 + 100 * length);
    while (port_.bytesToWrite() > 0) {
        if (port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            continue;
        }
        if (isPause(port_) && !deadline.hasExpired()) {
            // Qt keeps the bytes and sends them once the line can take them again.
            continue;
        }
        if (port_.error() == QSerialPort::TimeoutError || isPause(port_)) {
            // What is left would reach the board late, glued to the next frame: drop it.
            port_.clear(QSerialPort::Output);
            port_.clearError();
            outputDrained_.start(0);
            throw AppError(Kind::WriteFailed, ETIMEDOUT);
        }
        const int code = systemErrorCode(port_, EIO);
        loseConnection(port_.errorString());
        throw AppError(Kind::WriteFailed, code, AppError::Report::AlreadyShown);
    }
    port_.clearError(); // a pause that has passed
    outputDrained_.start(0);
    return length;
}

qint64 ComPort::Read(char* data, qint64 count) {
    if (!port_.isOpen()) {
        throw AppError(Kind::ReadFailed, EBADF);
    }
    const qint64 read = port_.read(data, count);
    if (read < 0) {
        throw AppError(Kind::ReadFailed, systemErrorCode(port_, EIO));
    }
    if (port_.bytesAvailable() == 0) {
        setRxLight(false);
    }
    return read;
}

void ComPort::takeWaitingBytes() {
    if (!port_.isOpen()) {
        return;
    }
    // A wait of no time reads what the system holds and says nothing more than "none" when
    // nothing is there.
    if (!port_.waitForReadyRead(0) && port_.error() == QSerialPort::TimeoutError) {
        port_.clearError();
    }
    deliverReceived(session_);
}

void ComPort::onErrorOccurred(QSerialPort::SerialPortError error) {
    if (port_.isOpen() && isEmptyRead(port_, error)) {
        port_.clearError();
        return;
    }
    if (!port_.isOpen() || lossPending_ || !isLossOfDevice(port_, error)) {
        return;
    }
    // Closing from inside QSerialPort's own notification is not safe; do it from the event
    // loop, once. Until then Qt may report the same error again: it is ignored.
    lossPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, session = session_, reason = port_.errorString()] {
            if (session == session_ && lossPending_) {
                loseConnection(reason);
            }
        },
        Qt::QueuedConnection);
}

void ComPort::onReadyRead() {
    // The receive handler may run a modal box, and QSerialPort emits no readyRead while a slot
    // connected to it is still running: hand over to the event loop instead of calling it here.
    QMetaObject::invokeMethod(
        this, [this, session = session_] { deliverReceived(session); }, Qt::QueuedConnection);
}

void ComPort::deliverReceived(quint64 session) {
    if (session != session_ || !port_.isOpen()) {
        return;
    }
    const qint64 waiting = port_.bytesAvailable();
    if (waiting < 1) {
        return; // an earlier event took these bytes
    }
    setRxLight(true);
    emit OnRxChar(static_cast<int>(std::min<qint64>(waiting, INT_MAX)));
}

void ComPort::checkOutputDrained() {
    if (!port_.isOpen()) {
        return;
    }
    int pending = 0;
    if (::ioctl(port_.handle(), TIOCOUTQ, &pending) == -1 || pending <= 0) {
        setTxLight(false);
        return;
    }
    // Look again when the bytes still queued should have left (12 bit times each at most).
    const qint64 bitTimesMs = qint64(pending) * 12 * 1000 / std::max(settings_.baudRate, 1);
    outputDrained_.start(static_cast<int>(std::clamp<qint64>(bitTimesMs + 1, 1, 1000)));
}
