// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QWidget>

// Locked by a setting of its own, whatever its panel's: a closed port locks a whole panel and
// leaves the controls inside as they were.
inline bool lockedInItself(const QWidget* control) {
    return !control->isEnabledTo(control->parentWidget());
}

// The named controls of the window that are locked in themselves, in the order given.
inline QStringList lockedAmong(const QWidget& window, const QStringList& names) {
    QStringList locked;
    for (const QString& name : names) {
        const auto* control = window.findChild<const QWidget*>(name);
        if (control && lockedInItself(control))
            locked << name;
    }
    return locked;
}
