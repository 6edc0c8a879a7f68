// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/LineFormat.h"

#include <QSerialPort>
#include <QString>

#include <optional>

enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Odd, Even, Mark, Space };

// DTR is held inactive and DSR flow is off whatever the choice; RTS is held inactive except
// under Hardware, where the driver drives it as the handshake line.
enum class FlowControl {
    None,
    Hardware, // RTS handshake and CTS output flow
    Software, // XON 0x11 / XOFF 0x13 in both directions
};

// The line settings applied each time the port opens. They change only through the setup
// dialog, last until the program ends and are never saved.
struct PortSettings {
    // What "Custom" in the setup dialog's baud list stands for; nothing in the program changes it.
    static constexpr qint32 customBaudRate = 9600;

    // The first serial port of the system. A full path (/dev/pts/3, /dev/serial/by-id/...)
    // is accepted as well.
    QString port = QStringLiteral("ttyS0");
    qint32 baudRate = 9600;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;

    bool operator==(const PortSettings&) const = default;
};

QSerialPort::DataBits toQtDataBits(int dataBits);
QSerialPort::Parity toQtParity(Parity parity);
QSerialPort::FlowControl toQtFlowControl(FlowControl flowControl);

// Termios has a single "two stop bits" flag, which a UART reads as 1.5 stop bits in a 5-bit word
// and as 2 in longer words. So 1.5 exists only with 5 data bits and 2 only with 6 to 8; the
// other pairs have no line setting (nullopt) rather than quietly becoming something else.
std::optional<QSerialPort::StopBits> toQtStopBits(StopBits stopBits, int dataBits);

// What the time of a character on the line depends on, at these settings.
LineFormat lineFormatOf(const PortSettings& settings);
