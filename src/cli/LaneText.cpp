// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/LaneText.h"

#include <algorithm>

namespace {

const QString High = QStringLiteral("\u2580"); // upper half block
const QString Low = QStringLiteral("\u2581");  // lower one eighth block
constexpr int LabelWidth = LaneLabelWidth;
constexpr int RulerEvery = 10;

QString label(const QString& text) {
    return text.leftJustified(LabelWidth, u' ');
}

// Step numbers at the first column and every tenth step, each written from its own column
// when it neither runs into the one before nor passes the width.
QString ruler(int first, int last, int width) {
    QString line = label(QStringLiteral("Pas"));
    const int end = std::max(width, LabelWidth + 1);
    for (int step = first; step <= last; ++step) {
        if (step != first && step % RulerEvery != 0)
            continue;
        const QString number = QString::number(step);
        const int column = LabelWidth + step - first;
        if (line.size() > column - (step == first ? 0 : 1) || column + number.size() > end)
            continue;
        line = line.leftJustified(column, u' ') + number;
    }
    return line;
}

} // namespace

QStringList laneText(const std::vector<StepTable::Step>& steps, int width) {
    const int perBlock = std::max(width - LabelWidth, 1);
    const int count = int(steps.size());
    QStringList lines;
    for (int first = 1; first <= count; first += perBlock) {
        const int last = std::min(first + perBlock - 1, count);
        if (first != 1)
            lines << QString();
        lines << ruler(first, last, width);
        for (int channel = 0; channel < StepTable::ChannelCount; ++channel) {
            QString line = label(QStringLiteral("Voie %1").arg(StepTable::ChannelCount - channel));
            for (int step = first; step <= last; ++step)
                line += steps[std::size_t(step - 1)][std::size_t(channel)] ? High : Low;
            lines << line;
        }
    }
    return lines;
}
