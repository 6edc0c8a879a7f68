// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/BoardLine.h"
#include "link/PortSettings.h"

#include <QSerialPort>
#include <QString>
#include <QTimer>

// The board's serial port: settings, opening and closing, blocking write, immediate read,
// the received-bytes event and the three light signals.
class ComPort : public BoardLine {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    // Closes an open port without a signal: the lights may already be gone.
    ~ComPort() override;

    PortSettings& settings() { return settings_; }
    const PortSettings& settings() const { return settings_; }

    // Opening takes the device for exclusive use and applies the settings.
    bool Connected() const override;

    // Blocks until written or the write time-out (1000 + 100 x length ms); throws AppError
    // (WriteFailed).
    // A line paused by flow control is waited for within the time-out; running out of time
    // drops the frame and leaves the port open. A write that fails because the device went
    // away closes the port and emits portLost before the AppError (already shown) ends the
    // caller.
    qint64 Write(const char* data, qint64 length) override;
    // Takes up to count waiting bytes without waiting; throws AppError (ReadFailed).
    qint64 Read(char* data, qint64 count) override;
    // Takes the bytes the system already holds for the port, without waiting, and raises the
    // receive event for them now rather than at the event loop's next turn.
    void takeWaitingBytes();

private:
    void open() override;
    void close() override;
    void applyLineSettings();
    void onlyXonRestartsOutput();
    void holdModemLinesInactive();
    void loseConnection(const QString& reason);

    void onErrorOccurred(QSerialPort::SerialPortError error);
    void onReadyRead();
    void deliverReceived(quint64 session);
    void checkOutputDrained();

    PortSettings settings_;
    QSerialPort port_;
    // Counts openings, so that work queued for one opening never acts on a later one.
    quint64 session_ = 0;
    bool lossPending_ = false;
    QTimer outputDrained_;
};
