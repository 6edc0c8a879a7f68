// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// libmosquitto's results in French, for the daemon's messages: its own texts are English.

// A result code of a libmosquitto call; `systemError` is errno, read when the code says the
// system failed.
QString brokerErrorText(int result, int systemError);
// The broker's answer to a connection it refused.
QString connectionRefusedText(int reason);
