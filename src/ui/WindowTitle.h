// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

// The program's name and version, as the title begins.
QString programCaption();

// The window's title, made in this one place: the program's caption; once a file has been
// loaded or saved, " – " and the file's name; the toolkit's mark of unsaved changes (an asterisk
// while there are some); " (simulation)" while the simulated board is in use; and
// " – lecture interrompue" while a fault holds a continuous play halted, until "Arrêt".
void showWindowTitle(QWidget& window, const QString& fileName, bool unsaved, bool simulation,
                     bool playHalted);
