// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WindowTitle.h"

#include "core/Version.h"

#include <QWidget>

QString programCaption() {
    return QStringLiteral("Ondavel     v" ONDAVEL_VERSION);
}

void showWindowTitle(QWidget& window, const QString& fileName, bool unsaved, bool simulation,
                     bool playHalted) {
    QString title = programCaption();
    if (!fileName.isEmpty())
        title += QStringLiteral(" – ") + fileName;
    // The toolkit shows "*" in place of "[*]" while the window is marked modified; a "[*]" in
    // the file's own name is doubled so that it shows as it is.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    title += QStringLiteral("[*]");
    if (simulation)
        title += QStringLiteral(" (simulation)");
    if (playHalted)
        title += QStringLiteral(" – lecture interrompue");
    window.setWindowTitle(title);
    window.setWindowModified(unsaved);
}
