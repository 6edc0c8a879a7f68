#pragma once

#include "link/PortSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;

// The ports offered in the setup dialog: those the system reports and the stable names under
// /dev/serial/by-id (a USB adapter's ttyUSB number changes when it is plugged in again).
QStringList availablePortNames();
// The dialog's port list from both sources: sorted, each name once.
QStringList portChoices(QStringList reported, const QStringList& byId);

// "Setup": six lists showing the current settings; "OK" applies them, "Cancel" nothing.
// The port field also takes a typed path, for devices the system does not report
// (pseudo-terminals, some adapters).
class SetupDialog : public QDialog {
    Q_OBJECT
public:
    SetupDialog(const PortSettings& current, const QStringList& ports, QWidget* parent = nullptr);

    // `base` with the six lists applied in their order. A list left without a choice keeps the
    // setting, except the port: an empty field gives an empty name, which will not open.
    PortSettings chosen(PortSettings base) const;

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen, not on the window

private:
    QComboBox* port_;
    QComboBox* baudRate_;
    QComboBox* dataBits_;
    QComboBox* stopBits_;
    QComboBox* parity_;
    QComboBox* flowControl_;
};
