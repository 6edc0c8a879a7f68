// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/PortList.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <utility>

QString simulatedBoardName() {
    return QStringLiteral("Carte simulée");
}

QStringList availablePortNames() {
    QStringList reported;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        reported << info.portName();
    }
    QStringList byId;
    const QDir byIdDir(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& entry :
         byIdDir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        byId << entry.absoluteFilePath();
    }
    return QStringList{simulatedBoardName()} + portChoices(std::move(reported), byId);
}

QStringList portChoices(QStringList reported, const QStringList& byId) {
    reported << byId;
    reported.sort(Qt::CaseSensitive);
    reported.removeDuplicates();
    return reported;
}
