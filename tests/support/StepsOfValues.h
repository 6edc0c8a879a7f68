// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QByteArray>
#include <QList>

#include <vector>

// Steps given as the values they send, bit 9 (Voie 10, column 1) first.
inline std::vector<StepTable::Step> stepsOfValues(const QList<int>& values) {
    std::vector<StepTable::Step> steps;
    for (int value : values) {
        StepTable::Step step{};
        for (std::size_t col = 0; col < step.size(); ++col)
            step[col] = (value >> (StepTable::ChannelCount - 1 - col)) & 1;
        steps.push_back(step);
    }
    return steps;
}

// A sequence file of steps given as the values they send, as the program writes it (CRLF).
inline QByteArray sequenceFileOf(const QList<int>& values) {
    QByteArray bytes;
    for (int value : values)
        bytes += QByteArray::number(value, 2).rightJustified(10, '0') + "\r\n";
    return bytes;
}
