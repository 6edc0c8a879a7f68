// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/LineFormat.h"
#include "core/OutputFrame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// How the output board answers: it finds the frames in the bytes it receives, sets its outputs from
// each and answers it. It knows nothing of ports or windows, so that every stand-in for the board
// (the simulated line inside the program, the virtual board on a pseudo-terminal) is this one
// board.
class BoardAnswers {
public:
    // One thing the board made of the bytes it received.
    struct Reading {
        // A whole frame; otherwise a byte that cannot begin one, skipped.
        bool isFrame = false;
        QByteArray bytes;
        // The frame's value; 0 for a skipped byte.
        OutputValue value = 0;
    };

    // What the board writes back for each frame: 'U' at first, as the real board; empty: nothing.
    void setAnswer(QByteArray answer) { answer_ = std::move(answer); }
    const QByteArray& answer() const { return answer_; }

    // Takes bytes in the order the line brought them; a frame split between two calls is
    // completed by the second. Returns what they made, in order.
    QList<Reading> receive(QByteArrayView bytes);

    // The outputs as the last frame set them; all off at power-up.
    OutputValue outputs() const { return outputs_; }

    // When things happen on the line, counted from the moment the program hands a frame over:
    // the frame has reached the board after its own two characters; the board answers at once,
    // and its answer has reached the program one answer's time later.
    static LineFormat::Duration frameTime(const LineFormat& format);
    LineFormat::Duration answerTime(const LineFormat& format) const;
    // A frame and the real board's one-byte answer: the shortest time between two frames that
    // leaves each one answered before the next.
    static LineFormat::Duration exchangeTime(const LineFormat& format);

private:
    QByteArray pending_;
    QByteArray answer_ = QByteArray(1, AckByte);
    OutputValue outputs_ = 0;
};
