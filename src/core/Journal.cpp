// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Journal.h"

// Stamps and queues each line, drops the oldest past MaxLines, then signals the new one.
void Journal::add(const QTime& when, const QString& text) {
    QString line = when.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ") + text;
    lines_.push_back(line);
    // Each call adds one line, so dropping one is enough.
    if (lines_.size() > std::size_t(MaxLines))
        lines_.pop_front();
    emit lineAdded(line);
}

QString Journal::text() const {
    QString all;
    for (const QString& line : lines_)
        all += line + QLatin1Char('\n');
    return all;
}
