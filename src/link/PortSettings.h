#pragma once

#include <QString>

// The line settings applied each time the port opens.
struct PortSettings {
    QString port = QStringLiteral("ttyS0");
    qint32 baudRate = 9600;
};
