// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// A session's line cut into words as a shell cuts them, so that a file name with spaces can be
// given: 'a b' (as it is), "a b" (\" and \\ inside), a\ b. No variables, no globbing: a line is
// a command, never a script.
struct SessionWords {
    QStringList words;
    // Why the line cannot be cut (a quote left open); empty when it can.
    QString refusal;
};

SessionWords splitSessionLine(const QString& line);
