// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

class BoardLink;
class OutputModel;

// Puts a value on the board: "Sorties effectives" shows it first, so that the field tells what
// was tried even if the write fails, then the link writes its frame (throws AppError). Every
// output of the window, manual or played, goes out here.
void SendOutputs(OutputModel& outputs, BoardLink& link, OutputValue value);
