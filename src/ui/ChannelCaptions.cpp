// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ChannelCaptions.h"

#include "ui/TForm1.h"

#include <QLabel>

// Both functions copy captions as they are between the form's labels, numbered from 1, and
// ChannelStates, counted from 0: label 3 goes with index 2.
ChannelStates readChannelStates(const TForm1& form) {
    ChannelStates states;
    for (int n = 1; n <= TForm1::ChannelCount; ++n)
        states.at(n - 1) = form.channelLabel(n)->text();
    return states;
}

void writeChannelStates(TForm1& form, const ChannelStates& states) {
    for (int n = 1; n <= TForm1::ChannelCount; ++n)
        form.channelLabel(n)->setText(states.at(n - 1));
}
