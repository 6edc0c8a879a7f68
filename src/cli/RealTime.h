// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Asks the kernel to run the process before ordinary work, so that steps keep their time on a
// busy machine: the real-time class SCHED_FIFO at a low priority, or failing that a nice value
// below 0, and its memory kept in RAM. Whatever is refused is left as it is. Returns what was
// granted, in words for --verbose: "SCHED_FIFO priorité 1, mémoire verrouillée".
QString raiseScheduling();
