// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/BoardLink.h"

// The link the command line talks through: the same component as the window's.
using CliBoardLink = BoardLink;
