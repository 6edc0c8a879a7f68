// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text as the system hands it over and takes it back: arguments, file names, the terminal. They
// are bytes, mostly UTF-8, but a name made under another encoding (café.txt in Latin-1) is just as
// much a name. Qt's own decoding turns such a byte into U+FFFD and cannot give it back, so the
// file could neither be found nor written under the name the user gave. Here a byte that is not
// part of well-formed UTF-8 becomes the lone surrogate U+DC80 + (byte − 0x80) and turns back
// into that byte, so that bytes → text → bytes gives the same bytes for any input.

inline constexpr char16_t StrayByteBase = 0xDC00;

QString fromLocalBytes(QByteArrayView bytes);
QByteArray toLocalBytes(const QString& text);
