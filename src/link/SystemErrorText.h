// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The system's error code in French words, for the errors a user meets with files, ports and
// pipes ("fichier ou dossier introuvable"); the system's own text for the rest.
QString systemErrorText(int code);
