// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/PortSettings.h"

// Translates the program's line settings into the values QSerialPort takes, and into the
// LineFormat from which times on the line are worked out. The conversions are independent of each
// other and keep no state. Only toQtStopBits can refuse, so its caller has to handle nullopt
// before setting up the port.
QSerialPort::DataBits toQtDataBits(int dataBits) {
    switch (dataBits) {
    case 5:
        return QSerialPort::Data5;
    case 6:
        return QSerialPort::Data6;
    case 7:
        return QSerialPort::Data7;
    // 8, and also any number outside 5 to 8: nothing is refused here.
    default:
        return QSerialPort::Data8;
    }
}

QSerialPort::Parity toQtParity(Parity parity) {
    switch (parity) {
    case Parity::Odd:
        return QSerialPort::OddParity;
    case Parity::Even:
        return QSerialPort::EvenParity;
    case Parity::Mark:
        return QSerialPort::MarkParity;
    case Parity::Space:
        return QSerialPort::SpaceParity;
    case Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl toQtFlowControl(FlowControl flowControl) {
    switch (flowControl) {
    case FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case FlowControl::Software:
        return QSerialPort::SoftwareControl;
    case FlowControl::None:
        break;
    }
    return QSerialPort::NoFlowControl;
}

std::optional<QSerialPort::StopBits> toQtStopBits(StopBits stopBits, int dataBits) {
    const bool fiveBitWord = dataBits == 5;
    switch (stopBits) {
    case StopBits::One:
        return QSerialPort::OneStop;
    case StopBits::OneAndHalf:
        // 1.5 stop bits with 5 data bits gives TwoStop, the flag the UART reads as 1.5 there; with
        // 8 data bits it gives nullopt.
        return fiveBitWord ? std::optional(QSerialPort::TwoStop) : std::nullopt;
    case StopBits::Two:
        return fiveBitWord ? std::nullopt : std::optional(QSerialPort::TwoStop);
    }
    return std::nullopt;
}

// The pair of data and stop bits is not checked here: 5 data bits with Two still count 2 stop
// bits, though toQtStopBits refuses them.
LineFormat lineFormatOf(const PortSettings& settings) {
    const double stopBits = settings.stopBits == StopBits::OneAndHalf ? 1.5
                            : settings.stopBits == StopBits::Two      ? 2
                                                                      : 1;
    // Whatever its kind, a parity adds one bit to the character, so a yes or no is enough: 7E2
    // gives 7, true, 2.
    return {settings.baudRate, settings.dataBits, settings.parity != Parity::None, stopBits};
}
