// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/LaneText.h"

#include <algorithm>

namespace {

const QString High = QStringLiteral("\u2580"); // upper half block
const QString Low = QStringLiteral("\u2581");  // lower one eighth block
constexpr int RulerEvery = 10;

// Step numbers at the first column and every tenth step, each written from its own column
// when it neither runs into the one before nor passes the width.
QString ruler(int first, int last, int width, int labelWidth) {
    QString line = QStringLiteral("Pas").leftJustified(labelWidth, u' ');
    const int end = std::max(width, labelWidth + 1);
    for (int step = first; step <= last; ++step) {
        if (step != first && step % RulerEvery != 0)
            continue;
        const QString number = QString::number(step);
        const int column = labelWidth + step - first;
        if (line.size() > column - (step == first ? 0 : 1) || column + number.size() > end)
            continue;
        line = line.leftJustified(column, u' ') + number;
    }
    return line;
}

} // namespace

int laneLabelWidth(const BoardProfile& profile) {
    int width = LaneLabelWidth;
    for (int channel = 1; channel <= StepTable::ChannelCount; ++channel)
        width = std::max(width, int(profile.channelLabel(channel).size()) + 1);
    return width;
}

QStringList laneText(const std::vector<StepTable::Step>& steps, int width,
                     const BoardProfile& profile) {
    const int labelWidth = laneLabelWidth(profile);
    const int perBlock = std::max(width - labelWidth, 1);
    const int count = int(steps.size());
    QStringList lines;
    for (int first = 1; first <= count; first += perBlock) {
        const int last = std::min(first + perBlock - 1, count);
        if (first != 1)
            lines << QString();
        lines << ruler(first, last, width, labelWidth);
        for (int channel = 0; channel < StepTable::ChannelCount; ++channel) {
            QString line = profile.channelLabel(StepTable::ChannelCount - channel)
                               .leftJustified(labelWidth, u' ');
            for (int step = first; step <= last; ++step)
                line += steps[std::size_t(step - 1)][std::size_t(channel)] ? High : Low;
            lines << line;
        }
    }
    return lines;
}
