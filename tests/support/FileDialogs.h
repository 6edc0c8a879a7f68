// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BoxCatcher.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// Answers every file dialog with the given file. A name the dialog does not take (it opens a
// folder instead of returning it) cancels it, rather than leaving it open for good.
inline void chooseInFileDialogs(BoxCatcher& catcher, const QString& path) {
    catcher.onDialog = [path](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (files) {
            files->selectFile(path);
            // selectFile leaves the name field alone while it has the focus, as it has when the
            // dialog is shown again.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            static_cast<QDialog*>(files)->accept(); // as the dialog's own button does
        }
        if (dialog->isVisible())
            dialog->reject();
    };
}
