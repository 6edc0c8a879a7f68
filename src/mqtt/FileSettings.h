// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mqtt/BridgeOptions.h"

#include <QString>

#include <optional>

// The files and folders the settings name, looked at before the port or the broker is touched:
// a name mistyped in a service's settings is then said at once, by name, instead of showing up
// as the library's riddle after the board was opened, or not at all; and the records' folder
// apart from the sequences'. Nullopt when all is well.
std::optional<QString> missingSettingFile(const BridgeOptions& options);
