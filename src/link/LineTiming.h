// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/PortSettings.h"

#include <QString>

// How long things take on the line at given settings.

// The time a frame (two characters) and its answer (one) take on the line, in milliseconds:
// no step can be shorter. About 3.1 ms at 9600 baud, 8N1.
double exchangeMilliseconds(const PortSettings& settings);

// The settings as people write them: "9600 bauds 8N1".
QString lineSettingsText(const PortSettings& settings);
