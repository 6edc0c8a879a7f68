// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/AppError.h"
#include "link/PortSettings.h"

#include <QString>

// The line shown when the port does not open: what is wrong with the port and what to do about it.
QString openFailureText(const PortSettings& settings, const AppError& error);
