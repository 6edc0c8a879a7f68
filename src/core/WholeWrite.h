// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>

// Writes all of bytes to the descriptor, going on after a partial write or a signal; returns the
// system's error code of the write that failed, or 0.
int writeWhole(int fd, QByteArrayView bytes);
