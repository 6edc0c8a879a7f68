// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/PortErrorText.h"

namespace {

// Turns an AppError into one line: whatFailed picks a fixed English phrase from the error's kind,
// and portErrorText puts the system's error number after it.
QLatin1String whatFailed(AppError::Kind kind) {
    switch (kind) {
    case AppError::Kind::PortUnopened:
        return QLatin1String("Unable to open com port");
    case AppError::Kind::LineSettingsRefused:
        return QLatin1String("SetCommState function failed");
    case AppError::Kind::WriteFailed:
        return QLatin1String("WriteFile function failed");
    // Leaves the switch for the return below it, which also gives a value outside the listed kinds
    // this same text.
    case AppError::Kind::ReadFailed:
        break;
    }
    return QLatin1String("ReadFile function failed");
}

} // namespace

QString portErrorText(const AppError& error) {
    return QStringLiteral("%1 (win error code: %2)")
        .arg(whatFailed(error.kind()))
        .arg(error.systemError());
}
