// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/PortSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;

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

// Shows the dialog with the ports found now; "OK" applies its choices to `settings`.
void showSetupDialog(PortSettings& settings, QWidget* parent);
