// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/BoardFault.h"

// The exit code of a board's fault (session/ExitCode.h), said alike by ondavel-cli's exit and a
// session's "erreur CODE" answer.
int exitCodeOf(BoardFault::Kind kind);
