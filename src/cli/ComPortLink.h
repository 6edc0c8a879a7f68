#pragma once

#include "core/ChannelStates.h"
#include "link/ComPort.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The part of the board link the command line uses, over the serial port component: the frame
// out, the board's answers in. Same names and meanings as the board link's, so that either serves.
class ComPortLink : public QObject {
    Q_OBJECT
public:
    explicit ComPortLink(QObject* parent = nullptr);

    ComPort& port() { return port_; }
    PortSettings& settings() { return port_.settings(); }
    bool isConnected() const { return port_.Connected(); }
    // Throws AppError with the port's text when it cannot be opened.
    void open();
    void close();
    // Writes the frame of `value` in one blocking write; throws AppError on failure (already
    // reported through portLost when the device went away).
    void write(OutputValue value);

signals:
    void answered();
    void wrongAnswer(const QByteArray& received); // once until the next frame
    void receiveFailed(const QString& reason);
    void portLost(const QString& reason);

private:
    void onReceived(int count);

    ComPort port_;
    bool wrongReported_ = false;
};
