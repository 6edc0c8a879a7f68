// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <vector>

class Sequencer;

// The user's edits of the sequencer's table, each one command of an undo stack, and the file the
// table was last loaded from or saved to. The stack's clean state is the table's saved state:
// the table has unsaved changes exactly when the stack is not clean, so that undoing back to
// what was saved leaves nothing to save. Edits that change nothing make no command.
class SequenceEditor : public QObject {
    Q_OBJECT
public:
    explicit SequenceEditor(Sequencer& sequencer, QObject* parent = nullptr);

    QUndoStack& undoStack() { return stack_; }
    bool hasUnsavedChanges() const { return !stack_.isClean(); }
    // The name, without its folder, of the file last loaded or saved; empty before the first.
    const QString& fileName() const { return fileName_; }
    // The same file with its folder, as it was given.
    const QString& filePath() const { return filePath_; }

    // The cells painted from one press or one key make one command: a drag's cells, however
    // many, are taken back together.
    void startStroke() { ++stroke_; }
    void paintCell(int col, int row, const QString& text);

    void appendStep();
    void removeLastStep();
    // The steps go before step `row`; false, changing nothing, when they do not fit.
    bool insertSteps(qint32 row, const std::vector<StepTable::Step>& steps);
    void deleteSteps(const std::vector<qint32>& rows);

    // A file read: its steps replace the table (one command, so that the load can be taken
    // back) and the table is saved as it now is.
    void loaded(const std::vector<StepTable::Step>& steps, const QString& path);
    // The table was written to the file: it is saved as it now is.
    void saved(const QString& path);

signals:
    void unsavedChangesChanged(bool unsaved);
    void fileNameChanged(const QString& fileName);

private:
    void setFileName(const QString& path);

    Sequencer& sequencer_;
    QUndoStack stack_;
    QString fileName_;
    QString filePath_;
    int stroke_ = 0;
};
