// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WindowActions.h"

#include <QAction>
#include <QUndoStack>
#include <QWidget>

namespace {

// Makes the window's actions, each with an object name and shortcuts that work while the window is
// active, and enables or disables them from the control locks. The undo and redo actions come from
// the history, which goes on supplying their texts; the others are plain actions owned by the
// window. Signals from the actions are left for other code to connect.
QAction* named(QAction* action, const char* name, const QList<QKeySequence>& keys,
               QWidget& window) {
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut fires only when its action belongs to a widget; an action without keys, such as
    // ActionVoiesSecurite, needs no such tie.
    if (!keys.isEmpty())
        window.addAction(action);
    return action;
}

QAction* command(const char* name, const QString& text, const QList<QKeySequence>& keys,
                 QWidget& window) {
    return named(new QAction(text, &window), name, keys, window);
}

// The history's action, its enabled state left to the window's locks alone: they also lock it
// while a play runs.
QAction* historyAction(QAction* action, QUndoStack& history) {
    // QUndoStack ties its signal to the action's enabled state when it creates the action.
    // Dropping both signals lets one helper serve undo and redo: the one that was not connected is
    // simply not found.
    QObject::disconnect(&history, &QUndoStack::canUndoChanged, action, nullptr);
    QObject::disconnect(&history, &QUndoStack::canRedoChanged, action, nullptr);
    return action;
}

} // namespace

// The history must outlive these actions' use, since undo and redo act on it directly.
WindowActions::WindowActions(QWidget& window, QUndoStack& history)
    : QObject(&window),
      ActionAnnuler(named(
          historyAction(history.createUndoAction(&window, QStringLiteral("Annuler")), history),
          "ActionAnnuler", {QKeySequence::Undo}, window)),
      ActionRetablir(named(
          historyAction(history.createRedoAction(&window, QStringLiteral("Rétablir")), history),
          "ActionRetablir",
          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
          window)),
      ActionOuvrir(command("ActionOuvrir", QStringLiteral("Ouvrir une séquence"),
                           {QKeySequence::Open}, window)),
      ActionEnregistrer(command("ActionEnregistrer", QStringLiteral("Enregistrer la séquence"),
                                {QKeySequence::Save}, window)),
      ActionJournal(command("ActionJournal", QStringLiteral("Journal"),
                            {QKeySequence(Qt::CTRL | Qt::Key_J)}, window)),
      ActionExporter(command("ActionExporter", QStringLiteral("Exporter…"),
                             {QKeySequence(Qt::CTRL | Qt::Key_E)}, window)),
      ActionVoiesSecurite(
          command("ActionVoiesSecurite", QStringLiteral("Voies et sécurité…"), {}, window)) {}

// ActionJournal is not touched here, so the journal stays available whatever the locks.
void WindowActions::applyLocks(const ControlLocks& locks, LockScope scope) {
    // The rules change between plays, not during one.
    if (scope == LockScope::All)
        ActionVoiesSecurite->setEnabled(locks.sequenceEditing);
    // With the history's signals cut, a change in what can be undone shows only at the next call.
    ActionAnnuler->setEnabled(locks.undo);
    ActionRetablir->setEnabled(locks.redo);
    ActionOuvrir->setEnabled(locks.openFile);
    ActionEnregistrer->setEnabled(locks.saveFile);
    ActionExporter->setEnabled(locks.exportFile);
}
