// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/BoardAnswers.h"

namespace {

constexpr qsizetype FrameCharacters = 2;

// Bits 15..10 of a value are always 0, so a first byte above 3 is out of step: a byte lost or
// added on the line. Skipping it lets the board fall in step again with the next frame.
bool canBeginFrame(char byte) {
    return static_cast<unsigned char>(byte) <= 0x03;
}

} // namespace

QList<BoardAnswers::Reading> BoardAnswers::receive(QByteArrayView bytes) {
    pending_.append(bytes);
    QList<Reading> readings;
    qsizetype at = 0;
    while (pending_.size() - at >= 1) {
        if (!canBeginFrame(pending_.at(at))) {
            readings.append({false, pending_.mid(at, 1), 0});
            ++at;
            continue;
        }
        if (pending_.size() - at < FrameCharacters) {
            break;
        }
        const auto high = static_cast<unsigned char>(pending_.at(at));
        const auto low = static_cast<unsigned char>(pending_.at(at + 1));
        outputs_ = OutputValue((high << 8) | low);
        readings.append({true, pending_.mid(at, FrameCharacters), outputs_});
        at += FrameCharacters;
    }
    pending_.remove(0, at);
    return readings;
}

LineFormat::Duration BoardAnswers::frameTime(const LineFormat& format) {
    return format.timeOf(FrameCharacters);
}

LineFormat::Duration BoardAnswers::answerTime(const LineFormat& format) const {
    return format.timeOf(FrameCharacters + answer_.size());
}

LineFormat::Duration BoardAnswers::exchangeTime(const LineFormat& format) {
    return format.timeOf(FrameCharacters + 1);
}
