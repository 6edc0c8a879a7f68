/*
 * Sends each value as one frame through the serial port component and turns the bytes it receives
 * into answered or wrongAnswer, judged by the first byte of each read; a failed read becomes
 * receiveFailed.
 */
#include "cli/ComPortLink.h"

#include "core/AppError.h"
#include "core/OutputFrame.h"

ComPortLink::ComPortLink(QObject* parent) : QObject(parent) {
    connect(&port_, &ComPort::OnRxChar, this, &ComPortLink::onReceived);
    connect(&port_, &ComPort::portLost, this, &ComPortLink::portLost);
}

void ComPortLink::open() {
    port_.setConnected(true);
}

void ComPortLink::close() {
    port_.setConnected(false);
}

void ComPortLink::write(OutputValue value) {
    const auto frame = outputFrameOf(value);
    // Cleared before the write, so that a wrong answer to this frame is reported again.
    wrongReported_ = false;
    port_.Write(frame.data(), qint64(frame.size()));
}

void ComPortLink::onReceived(int count) {
    QByteArray bytes(count, '\0');
    try {
        bytes.resize(port_.Read(bytes.data(), count));
    } catch (const AppError& error) {
        emit receiveFailed(error.message());
        return;
    }
    if (bytes.isEmpty())
        return;
    if (bytes.front() == AckByte) {
        emit answered();
    } else if (!wrongReported_) {
        wrongReported_ = true;
        emit wrongAnswer(bytes);
    }
}
