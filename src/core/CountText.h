// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// "0 trame", "1 trame", "2 trames": a count and its noun, in the plural from two on, as French
// writes it, so that no message says "trame(s)".
QString countText(qint64 count, const QString& singular, const QString& plural);
