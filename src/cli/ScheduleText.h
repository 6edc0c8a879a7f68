// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepSchedule.h"

#include <QString>

#include <chrono>

// A duration as people read it: "0,4 s", "12 s", "2 min 05 s", "1 h 02 min 05,5 s".
QString durationText(std::chrono::milliseconds duration);

// The progress of frame k (the last sent) at the time elapsed since the start, in fewer than
// `width` characters when width > 0: "pas 3/10, passage 1/3, écoulé 00:02, reste 00:28". Steps
// are the file's: "pas 5 (4 à 9)" in a play of steps 4 to 9.
QString progressText(const StepSchedule& schedule, qint64 frame, StepSchedule::Duration elapsed,
                     int width = 0);

// What a completed play did, for the last line: "terminé en 27 s, 9 trames, 3 passages", cut
// like the progress line when width > 0.
QString totalsText(const StepSchedule& schedule, qint64 frames, StepSchedule::Duration elapsed,
                   int width = 0);

// `text` in fewer than `width` characters (the last column of a terminal left free: it wraps a
// line that fills it), cut after a whole part (", ") or a whole word; whole when width <= 0.
QString cutToWidth(const QString& text, int width);
