// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/PortSettings.h"

#include <QString>

#include <optional>

// The step refused when it is shorter than a frame and its answer take on the line.
std::optional<QString> stepTooShort(const PortSettings& line, int stepMs);
