// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ControlLocks.h"

#include <QObject>

class QAction;
class QUndoStack;
class QWidget;

// Which locks to set: the editing commands' alone follow the history, the selection and the
// clipboard, which change at every edit.
enum class LockScope { All, EditingCommands };

// The commands that belong to the whole window, in one collection it owns: their keys work
// anywhere in it, whether the port is open or not, and the grid's menu shows them beside its own.
// Undo and redo are the history's own actions; the others' triggers are connected by the window.
class WindowActions : public QObject {
    Q_OBJECT
public:
    WindowActions(QWidget& window, QUndoStack& history);

    void applyLocks(const ControlLocks& locks, LockScope scope = LockScope::All);

    QAction* const ActionAnnuler;       // Ctrl+Z
    QAction* const ActionRetablir;      // Ctrl+Shift+Z and Ctrl+Y
    QAction* const ActionOuvrir;        // Ctrl+O
    QAction* const ActionEnregistrer;   // Ctrl+S
    QAction* const ActionJournal;       // Ctrl+J
    QAction* const ActionExporter;      // Ctrl+E
    QAction* const ActionVoiesSecurite; // "Voies et sécurité…", the board profile's dialog
};
