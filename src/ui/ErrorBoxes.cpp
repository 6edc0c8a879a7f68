// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ErrorBoxes.h"

#include "core/LocalText.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

// Both kinds of box end in showModalBox, which reads this flag at each call: off, it shows the box
// and returns once the user has answered; on, it writes to the standard error and returns at once.
bool boxesToStandardError = false;

void showModalBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    if (boxesToStandardError) {
        const QString line = QStringLiteral("ondavel : %1 : %2\n").arg(caption, text);
        std::fputs(toLocalBytes(line).constData(), stderr);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // Runs an event loop of its own, so timers and queued calls still fire while the box is open.
    box.exec();
}

} // namespace

void writeBoxesToStandardError(bool on) {
    boxesToStandardError = on;
}

void showErrorBox(const QString& text, const QString& caption) {
    showModalBox(QMessageBox::NoIcon, caption, text);
}

QString applicationTitle() {
    return QStringLiteral("Ondavel");
}

QString withFullStop(const QString& message) {
    // Compared by character code: "port 3" gains a full stop, "Fini !" and "Fini." do not, and an
    // empty message stays empty.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ShowExceptionBox(const QString& message) {
    showModalBox(QMessageBox::Critical, applicationTitle(), withFullStop(message));
}
