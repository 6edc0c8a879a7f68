// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/SequenceFile.h"
#include "core/SequenceSave.h"
#include "core/StepTable.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <vector>

class Sequencer;

// The sequence as a document, without a window or a dialog: the sequencer's table, the user's edits
// of it, each one command of an undo stack, and the file it was last read from or written to, read
// and written here with the outcome returned for the caller to tell. The stack's clean state is
// the table's saved state: the table has unsaved changes exactly when the stack is not clean, so
// that undoing back to what was saved leaves nothing to save. Edits that change nothing make no
// command. Asking the user about unsaved work is the window's, never the document's.
class SequenceDocument : public QObject {
    Q_OBJECT
public:
    explicit SequenceDocument(Sequencer& sequencer, QObject* parent = nullptr);

    QUndoStack& undoStack() { return stack_; }
    bool hasUnsavedChanges() const { return !stack_.isClean(); }
    // The name, without its folder, of the file last loaded or saved; empty before the first.
    const QString& fileName() const { return fileName_; }
    // The same file with its folder, as it was given.
    const QString& filePath() const { return filePath_; }
    // The table's steps as they stand, and the step duration in use.
    std::vector<StepTable::Step> steps() const;
    int stepDuration() const;
    void setStepDuration(int milliseconds);

    // Reads a file into the table; a file that is refused or unreadable leaves the table as it
    // was, since the steps on screen may be the only copy of the user's work.
    SequenceFile::Verdict open(const QString& path);
    // Writes the table to a file, its older content kept as its backup.
    SequenceFile::SaveFailure saveAs(const QString& path);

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
    // A file's steps have replaced the table.
    void opened();
    void fileNameChanged(const QString& fileName);

private:
    void setFileName(const QString& path);

    Sequencer& sequencer_;
    QUndoStack stack_;
    QString fileName_;
    QString filePath_;
    int stroke_ = 0;
};
