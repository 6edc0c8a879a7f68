// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A sequence's unsaved changes when the program must end with nobody to ask (a signal): kept in
// a new file of their own, so that nothing is lost and the sequence's file, which the user did
// not choose to save over, stays as it was.

// The folder of such files: "ondavel" in the user's data folder ($XDG_DATA_HOME, or
// ~/.local/share).
QString unsavedCopyFolder();

// Writes `content` as "non-enregistree-AAAAMMJJ-HHMMSS.txt" there (a number added when that
// name is taken), never over another file. Gives the file's path, or empty when it could not
// be written.
QString keepUnsavedSequence(const QByteArray& content, const QDateTime& now);
