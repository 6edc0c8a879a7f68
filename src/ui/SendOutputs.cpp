// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SendOutputs.h"

#include "core/OutputModel.h"
#include "link/BoardLink.h"

void SendOutputs(OutputModel& outputs, BoardLink& link, OutputValue value) {
    outputs.setEffectiveValue(value);
    link.write(value);
    outputs.noteWritten(value);
}
