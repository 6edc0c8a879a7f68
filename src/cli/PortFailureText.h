// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/PortSettings.h"

#include <QString>

// The line shown when the port does not open, from the link's own error text ("Unable to open
// com port (win error code: 13)"): what is wrong with the port and what to do about it.
QString openFailureText(const PortSettings& settings, const QString& linkError);
