// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

#include <QObject>

// The outputs as the window knows them, without a widget: the ten channel states, the value they
// form (what "Sorties [Hex.]" shows and a command sends) and the value last put on the line
// ("Sorties effectives"). The captions are drawn from it and never read back.
class OutputModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const ChannelStates& states() const { return states_; }
    // The value of the states, worked out once when they are set.
    OutputValue value() const { return value_; }
    // The value last handed to the board, shown before the write so that the field tells what
    // was tried even if the write fails.
    OutputValue effectiveValue() const { return effective_; }

    // Any texts: a channel counts as on unless its text is exactly "0".
    void setStates(const ChannelStates& states);
    // The states a value stands for, and the value as it is, with nothing worked out again.
    void setValue(OutputValue value);
    void complementChannel(int n); // Voie n, 1..10
    void complementAll();
    // A frame is going out, whoever sent it (a command, a step, or the profile's rules on their
    // own: the start and safe values, a turn-off at a maximum on-time, the off-frame before an
    // on-frame): it becomes the value on the line, and the channels it changes on the board take
    // its states, so that the next command starts from what the board has. The others keep
    // theirs, a command being prepared in "Commande différée" included. The first frame after
    // forgetBoard() sets every channel; a state that already says what the frame sets keeps its
    // text.
    void showFrame(OutputValue value);
    // What the board holds is unknown (the port closed).
    void forgetBoard() { boardKnown_ = false; }
    // The value's frame is on its way to the board.
    void noteWritten(OutputValue value) { emit written(value); }

signals:
    // Said on every setting, the same states again included: a command redraws the fields over
    // whatever was typed in them since.
    void changed();
    void written(OutputValue value);

private:
    ChannelStates states_ = channelStatesOf(0);
    OutputValue value_ = 0;
    OutputValue effective_ = 0;
    bool boardKnown_ = false;
};
