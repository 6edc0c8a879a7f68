// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Standard output for data, standard error for messages, in UTF-8.
void printOut(const QString& line);
// One message line on standard error, after the program's name.
void printError(const QString& message);
// A line on standard error as it is (progress, step lines).
void printErrorRaw(const QString& text);

bool stderrIsTerminal();
// The width of the terminal on standard output; 80 when it is not a terminal.
int outputWidth();
