// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Standard output for data, standard error for messages, in UTF-8; a file name's bytes that are
// not UTF-8 are written back as they came (see LocalText.h), as the shell shows them. Every write
// is checked: a full disk or a reader that went away is remembered (the first such error), so that
// the program can stop and say so instead of reporting success. SIGPIPE must be ignored for a
// closed pipe to come back as an error here.

// False once standard output has failed.
bool printOut(const QString& line);
bool writeOut(QByteArrayView bytes);
// A line on standard output, handed to the reader at once (a program that waits for it).
bool printOutNow(const QString& line);
// One message line on standard error, after the program's name.
void printError(const QString& message);
// Text on standard error as it is (progress, step lines); false once standard error has failed.
bool printErrorRaw(const QString& text);

// Flushes standard output; false, and one line on standard error, when anything written to it
// was lost.
bool finishOutput();

bool stderrIsTerminal();
// The width of the terminal on standard output; when it is not a terminal, COLUMNS, or 80.
int outputWidth();
// The width of the terminal on standard error, read now; 0 when it is not a terminal.
int errorTerminalWidth();
