#pragma once

#include "link/PortSettings.h"

#include <QObject>
#include <QString>

// The board's serial port: settings, opening and closing, blocking write, immediate read,
// the received-bytes event and the three light signals.
class ComPort : public QObject {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    PortSettings& settings() { return settings_; }
    const PortSettings& settings() const { return settings_; }

    bool Connected() const;
    // Opens (exclusive use, settings applied) or closes (pending bytes dropped).
    // Throws AppError with the user-facing text when the port cannot be opened.
    void setConnected(bool open);

    // Blocks until written or the write time-out (1000 + 100 x length ms); throws AppError.
    qint64 Write(const char* data, qint64 length);
    // Takes up to count waiting bytes without waiting; throws AppError.
    qint64 Read(char* data, qint64 count);

    // The setup dialog; "OK" applies its choices to settings().
    void ShowSetupDialog(QWidget* parent);

signals:
    // Bytes are waiting (count >= 1); delivered from the event loop on the UI thread.
    void OnRxChar(int count);
    void connLightChanged(bool lit);
    void txLightChanged(bool lit);
    void rxLightChanged(bool lit);
    // The open port failed (device gone, read or write error); it is already closed.
    void portLost(const QString& reason);

private:
    PortSettings settings_;
};
