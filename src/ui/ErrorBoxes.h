// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The program's own error boxes: modal, caption and text, no icon, one "OK".
void showErrorBox(const QString& text, const QString& caption);

// While on, no box is shown, its caption and text go to the standard error instead: once a
// signal has asked the program to end, nobody may be there to answer a box, and one would hold
// the end (and the board's safe value) until the system kills the program.
void writeBoxesToStandardError(bool on);

// The title shown as caption of the box for errors that escape a handler.
QString applicationTitle();

// The message as the error box shows it: a full stop is added when the last character sorts
// after "." (a letter, a digit, "?"), so that ")" or "!" endings are left alone.
QString withFullStop(const QString& message);

// The box for an error that escaped a handler: application title, critical icon, one "OK".
void ShowExceptionBox(const QString& message);
