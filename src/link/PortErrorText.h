// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/AppError.h"

#include <QString>

// The serial port component's own text for an error, as the window's error box shows it: what
// failed, then the system's error number, "Unable to open com port (win error code: 2)". The
// number is errno, whatever the "win" says.
QString portErrorText(const AppError& error);
