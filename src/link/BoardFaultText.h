// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/PortSettings.h"

#include <QByteArray>
#include <QString>

// What went wrong with the board, in French, as the programs that report it in words say it
// (ondavel-cli on standard error, ondavel-mqtt in its log and its error topic). Each sentence
// names the frame and says what to check; a caller adds what the user should do next.
// `frame` names the frame ("la valeur 3FF", "la trame 2/5 (valeur 3FF)").

// No answer; `awaited` is how long it was waited for ("en 12 ms").
QString noAnswerText(const QString& frame, const QString& awaited, const PortSettings& line);
// An answer other than 'U': its first bytes, in hexadecimal.
QString wrongAnswerText(const QByteArray& received, const QString& frame, const PortSettings& line);
// The device went away; `when` may be empty ("à la trame 2/5 (valeur 3FF)").
QString portLostText(const QString& port, const QString& when = {});
// The device refused a read or a write; `cause` is the system's text.
QString portFailedText(const QString& port, const QString& when, const QString& cause);
// An answer that came `delay` after the frame, past the wait of `awaited` ("9,8 ms").
QString lateAnswerText(const QString& frame, const QString& delay, const QString& awaited);
