// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

class TForm1;

// The channel states live in the captions of Labelv1 to Labelv10; there is no other copy.
ChannelStates readChannelStates(const TForm1& form);
void writeChannelStates(TForm1& form, const ChannelStates& states);
