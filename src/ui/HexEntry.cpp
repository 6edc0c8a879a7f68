// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/HexEntryCheck.h"
#include "ui/ChannelCaptions.h"
#include "ui/ErrorBoxes.h"
#include "ui/TForm1.h"

#include <QLineEdit>

// A valid value goes out at once whatever the send option: the user confirmed it with this
// button. The field keeps the typed text, which is then the value sent.
void TForm1::ButtonHexClick() {
    const auto checked = checkHexEntry(EditNewValeurHex->text());
    if (const auto* error = std::get_if<HexEntryError>(&checked)) {
        showErrorBox(error->text, error->caption);
        EditNewValeurHex->clear();
        return;
    }
    writeChannelStates(*this, channelStatesOf(std::get<OutputValue>(checked)));
    SendOutputs();
}
