// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/BoardFaultText.h"

#include "link/LineTiming.h"

#include <QStringList>

#include <algorithm>

namespace {

// Builds the French sentences for board faults from texts the caller has already worded, such as
// the frame and the wait. No state is kept, and which fault occurred is the caller's decision.
// Only wrongAnswerText() converts raw data, through bytesText().
QString bytesText(const QByteArray& bytes) {
    QStringList codes;
    // At most eight bytes are shown, which keeps the sentence short; the min() also keeps first()
    // within a shorter array. The unsigned cast stops bytes above 7F from being sign-extended, and
    // the padding turns byte 5 into 0x05.
    for (const char byte : bytes.first(std::min<qsizetype>(bytes.size(), 8)))
        codes << QStringLiteral("0x%1").arg(QString::number(static_cast<unsigned char>(byte), 16)
                                                .toUpper()
                                                .rightJustified(2, u'0'));
    return codes.join(u' ');
}

} // namespace

QString noAnswerText(const QString& frame, const QString& awaited, const PortSettings& line) {
    // All texts go into one arg() call, which fills the markers in a single pass: a "%1" inside a
    // port name stays as it is.
    return QStringLiteral("la carte n'a pas répondu à %1 %2 : vérifiez qu'elle est sous tension "
                          "et reliée à %3, et qu'elle parle à %4")
        .arg(frame, awaited, line.port, lineSettingsText(line));
}

QString wrongAnswerText(const QByteArray& received, const QString& frame,
                        const PortSettings& line) {
    return QStringLiteral("la carte a répondu %1 au lieu de « U » à %2 : vérifiez que la ligne "
                          "est réglée comme la carte (%3)")
        .arg(bytesText(received), frame, lineSettingsText(line));
}

QString portLostText(const QString& port, const QString& when) {
    // The space travels with `when`, so an empty one leaves no double space before the colon.
    return QStringLiteral("le port %1 a été perdu%2 : vérifiez le câble ou l'adaptateur USB et "
                          "l'alimentation de la carte")
        .arg(port, when.isEmpty() ? QString() : u' ' + when);
}

QString portFailedText(const QString& port, const QString& when, const QString& cause) {
    return QStringLiteral("le port %1 a échoué%2 (%3) : vérifiez le câble et le contrôle de "
                          "flux (--flow)")
        .arg(port, when.isEmpty() ? QString() : u' ' + when, cause);
}

// The delay comes before the wait; both are plain strings, so swapping them would compile and
// reverse the meaning.
QString lateAnswerText(const QString& frame, const QString& delay, const QString& awaited) {
    return QStringLiteral("la carte a répondu trop tard à %1 : réponse reçue %2 après la trame, "
                          "au-delà de l'attente de %3")
        .arg(frame, delay, awaited);
}
