// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/BoardProfileInUse.h"

#include <QRegularExpression>

QString withChannelNames(const QString& text, const BoardProfile& profile) {
    // "Voie 1" but not "Voie 10"'s first digit, nor a channel already named.
    static const QRegularExpression channel(QStringLiteral("\\bVoie (\\d+)\\b(?! \\()"));
    QString named;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : channel.globalMatch(text)) {
        const int n = match.captured(1).toInt();
        if (n < 1 || n > BoardProfile::ChannelCount)
            continue;
        named += QStringView(text).mid(from, match.capturedStart() - from);
        named += profile.channelLabel(n);
        from = match.capturedEnd();
    }
    named += QStringView(text).mid(from);
    return named;
}
