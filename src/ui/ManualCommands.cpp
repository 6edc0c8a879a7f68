// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ChannelCaptions.h"
#include "ui/TForm1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int ImmediateItem = 0;

// Every manual command: change the states, show the value about to go out, and send it only in
// "Commande immédiate", one frame per click even when nothing changed.
template <typename Change> void runManualCommand(TForm1& form, Change change) {
    change();
    form.RefreshNewValue();
    if (form.optionItemIndex() == ImmediateItem)
        form.SendOutputs();
}

void toggleChannel(TForm1& form, int n) {
    runManualCommand(form, [&] {
        QLabel* state = form.channelLabel(n);
        state->setText(complementOf(state->text()));
    });
}

} // namespace

void TForm1::RefreshNewValue() {
    EditNewValeurHex->setText(outputValueText(outputValueOfStates(readChannelStates(*this))));
}

void TForm1::Button0Click() {
    runManualCommand(*this, [this] { writeChannelStates(*this, channelStatesOf(0)); });
}

void TForm1::Button_1Click() {
    runManualCommand(*this, [this] { writeChannelStates(*this, channelStatesOf(MaxOutputValue)); });
}

void TForm1::ButtontoggleClick() {
    runManualCommand(*this, [this] {
        ChannelStates states = readChannelStates(*this);
        for (QString& state : states)
            state = complementOf(state);
        writeChannelStates(*this, states);
    });
}

void TForm1::Button1toggleClick() {
    toggleChannel(*this, 1);
}
void TForm1::Button2toggleClick() {
    toggleChannel(*this, 2);
}
void TForm1::Button3toggleClick() {
    toggleChannel(*this, 3);
}
void TForm1::Button4toggleClick() {
    toggleChannel(*this, 4);
}
void TForm1::Button5toggleClick() {
    toggleChannel(*this, 5);
}
void TForm1::Button6toggleClick() {
    toggleChannel(*this, 6);
}
void TForm1::Button7toggleClick() {
    toggleChannel(*this, 7);
}
void TForm1::Button8toggleClick() {
    toggleChannel(*this, 8);
}
void TForm1::Button9toggleClick() {
    toggleChannel(*this, 9);
}
void TForm1::Button10toggleClick() {
    toggleChannel(*this, 10);
}

// Runs only when the selection changes. Going to immediate mode sends at once, so that every
// change made while deferred reaches the board.
void TForm1::RadioGroupOptionClick() {
    if (optionItemIndex() == ImmediateItem) {
        ButtonValidation->setEnabled(false);
        SendOutputs();
    } else {
        ButtonValidation->setEnabled(true);
    }
}

void TForm1::ButtonValidationClick() {
    SendOutputs();
}
