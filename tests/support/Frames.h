// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>

// The two bytes that carry an output value on the wire: bits 9..8 first, then bits 7..0.
inline QByteArray frameOf(int value) {
    QByteArray frame;
    frame.append(char((value >> 8) & 0x03));
    frame.append(char(value & 0xFF));
    return frame;
}

inline QList<QByteArray> framesOf(const QList<int>& values) {
    QList<QByteArray> frames;
    for (int value : values)
        frames << frameOf(value);
    return frames;
}
