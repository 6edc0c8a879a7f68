// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

// What the board link needs of the line to the board, whatever is at its end: opening and
// closing, a blocking write, an immediate read, the received-bytes event and the three lights.
// The serial port is one such line; a board simulated inside the program is another.
class BoardLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool Connected() const = 0;
    // Opens with the settings of the moment, or closes (pending bytes dropped); a line already so
    // is left alone. Throws AppError (PortUnopened, LineSettingsRefused) when the line cannot be
    // opened; it then stays closed.
    void setConnected(bool open);
    // Returns once the bytes are on their way; throws AppError (WriteFailed).
    virtual qint64 Write(const char* data, qint64 length) = 0;
    // Takes up to count waiting bytes without waiting; throws AppError (ReadFailed).
    virtual qint64 Read(char* data, qint64 count) = 0;

signals:
    // Bytes are waiting (count >= 1); delivered from the event loop on the UI thread.
    void OnRxChar(int count);
    void connLightChanged(bool lit);
    void txLightChanged(bool lit);
    void rxLightChanged(bool lit);
    // The open line failed (device gone, read or write error); it is already closed.
    void portLost(const QString& reason);

protected:
    // Called only for a change: open() on a closed line, close() on an open one.
    virtual void open() = 0;
    virtual void close() = 0;
    // Each says a change of its light once.
    void setConnLight(bool lit);
    void setTxLight(bool lit);
    void setRxLight(bool lit);

private:
    bool connLit_ = false;
    bool txLit_ = false;
    bool rxLit_ = false;
};
