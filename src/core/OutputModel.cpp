// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/OutputModel.h"

// Keeps the outputs both as editable texts and as a value, and emits changed() once the two agree.
// Edits leave effective_ alone; showFrame() compares each frame with it to tell what really
// changed on the board.
void OutputModel::setStates(const ChannelStates& states) {
    states_ = states;
    value_ = outputValueOfStates(states_);
    emit changed();
}

void OutputModel::setValue(OutputValue value) {
    states_ = channelStatesOf(value);
    value_ = value;
    emit changed();
}

void OutputModel::complementChannel(int n) {
    ChannelStates states = states_;
    // Channels count from 1; at() throws for one out of range, before anything is changed.
    QString& state = states.at(std::size_t(n - 1));
    state = complementOf(state);
    setStates(states);
}

void OutputModel::complementAll() {
    ChannelStates states = states_;
    for (QString& state : states)
        state = complementOf(state);
    setStates(states);
}

void OutputModel::showFrame(OutputValue value) {
    // If the board goes from 1 to 3, only output 2 counts as changed, so an unsent edit to output
    // 3 survives.
    const OutputValue changedOnBoard =
        boardKnown_ ? OutputValue(effective_ ^ value) : MaxOutputValue;
    // A state that already says what the frame sets keeps its text.
    const OutputValue toSet = changedOnBoard & (value_ ^ value);
    for (std::size_t at = 0; at < states_.size(); ++at) {
        const auto bit = OutputValue(1u << at);
        if (toSet & bit)
            states_.at(at) = (value & bit) ? QStringLiteral("1") : QStringLiteral("0");
    }
    value_ = outputValueOfStates(states_);
    effective_ = value;
    boardKnown_ = true;
    emit changed();
}
