// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The codes are the session's too: an answer "erreur CODE texte" gives the code ondavel-cli
// exits with for the same fault, whichever door the session came through.
#include "session/ExitCode.h"
