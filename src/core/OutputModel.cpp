// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/OutputModel.h"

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

void OutputModel::setEffectiveValue(OutputValue value) {
    effective_ = value;
    emit changed();
}
