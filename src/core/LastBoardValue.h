// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

#include <QString>

#include <optional>

// The value a board last confirmed, kept per device in the user's runtime folder
// ($XDG_RUNTIME_DIR/ondavel/), so that a later command can change one output and leave the
// others as they are. The runtime folder is emptied at each boot, when the board is likely
// powered off too: a value kept there never outlives what it describes by much. Without
// XDG_RUNTIME_DIR nothing is kept (never a shared folder such as /tmp, where another user could
// plant a file).

// The file of a device: its path percent-encoded, '/' and '.' included, so that no device name
// can lead out of the folder. Empty without XDG_RUNTIME_DIR.
QString lastBoardValuePath(const QString& devicePath);
// Replaces the file whole (a rename), the folder made private if needed; false when it cannot
// be written, which costs the next --on/--off only.
bool saveLastBoardValue(const QString& devicePath, OutputValue value);
// None when never written, unreadable or not a value.
std::optional<OutputValue> loadLastBoardValue(const QString& devicePath);
