// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SequenceDocument.h"

#include "core/Sequencer.h"
#include "core/TableEdit.h"

#include <QFileInfo>
#include <QUndoCommand>

#include <functional>

namespace {

// An edit the sequencer has made already: pushing it does not make it a second time.
class TableEditCommand : public QUndoCommand {
public:
    // Commands of one paint stroke share an id of their stroke and merge into the first.
    static constexpr int StrokeId = 1;

    TableEditCommand(Sequencer& sequencer, TableEdit edit, int stroke = -1)
        : sequencer_(sequencer), edit_(std::move(edit)), stroke_(stroke) {}

    void undo() override { sequencer_.apply(edit_.reversed()); }
    // QUndoStack::push() calls redo() at once, when the sequencer already holds the edit: that
    // first call only clears `made_`. After an undo, redo() applies the edit for real.
    void redo() override {
        if (made_)
            made_ = false;
        else
            sequencer_.apply(edit_);
    }
    // With -1 the stack does not try to merge, so single edits and loads stay separate steps. Only
    // commands with StrokeId reach mergeWith(), which makes its cast valid.
    int id() const override { return stroke_ < 0 ? -1 : StrokeId; }
    // Two strokes in a row share the id but not the stroke number, and so stay two undo steps. On
    // true the stack deletes `other`, whose edit now lives in this command.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* later = static_cast<const TableEditCommand*>(other);
        if (later->stroke_ != stroke_)
            return false;
        edit_.add(later->edit_);
        return true;
    }

private:
    Sequencer& sequencer_;
    TableEdit edit_;
    int stroke_;
    bool made_ = true;
};

// A file opened: taking it back gives the table and the name it replaced, doing it again the
// file's.
class LoadCommand : public TableEditCommand {
public:
    // Passes no stroke, so a load never merges. `name` is called on each undo and redo, the one
    // made by the push included.
    LoadCommand(Sequencer& sequencer, TableEdit edit, std::function<void(const QString&)> name,
                QString before, QString after)
        : TableEditCommand(sequencer, std::move(edit)), name_(std::move(name)),
          before_(std::move(before)), after_(std::move(after)) {}

    void undo() override {
        TableEditCommand::undo();
        name_(before_);
    }
    void redo() override {
        TableEditCommand::redo();
        name_(after_);
    }

private:
    std::function<void(const QString&)> name_;
    QString before_;
    QString after_;
};

// An edit that changed nothing is dropped: pushing it would add an undo step without effect and
// discard the steps waiting to be redone.
void push(QUndoStack& stack, Sequencer& sequencer, TableEdit edit, int stroke = -1) {
    if (!edit.isEmpty())
        stack.push(new TableEditCommand(sequencer, std::move(edit), stroke));
}

} // namespace

SequenceDocument::SequenceDocument(Sequencer& sequencer, QObject* parent)
    : QObject(parent), sequencer_(sequencer) {
    connect(&stack_, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit unsavedChangesChanged(!clean); });
}

void SequenceDocument::paintCell(int col, int row, const QString& text) {
    // The sequencer paints first and returns what changed; push() then records it. Cells painted
    // under the same `stroke_` become one undo step.
    push(stack_, sequencer_, sequencer_.paintCell(col, row, text), stroke_);
}

void SequenceDocument::appendStep() {
    push(stack_, sequencer_, sequencer_.appendStep());
}

void SequenceDocument::removeLastStep() {
    push(stack_, sequencer_, sequencer_.removeLastStep());
}

// Room is checked before anything changes, so false means the table is untouched. True may still
// add no undo step, when the resulting edit is empty.
bool SequenceDocument::insertSteps(qint32 row, const std::vector<StepTable::Step>& steps) {
    if (!sequencer_.hasRoomFor(qsizetype(steps.size())))
        return false;
    push(stack_, sequencer_, sequencer_.insertSteps(row, steps));
    return true;
}

void SequenceDocument::deleteSteps(const std::vector<qint32>& rows) {
    push(stack_, sequencer_, sequencer_.deleteSteps(rows));
}

void SequenceDocument::loaded(const std::vector<StepTable::Step>& steps, const QString& path) {
    TableEdit edit = sequencer_.load(steps);
    // The command copies `filePath_` as the name to go back to before the push, whose redo()
    // already sets the new one.
    if (!edit.isEmpty())
        stack_.push(new LoadCommand(
            sequencer_, std::move(edit), [this](const QString& name) { setFileName(name); },
            filePath_, path));
    // Comes after the push, so that the clean mark falls on the loaded table: undoing the load
    // then counts as an unsaved change. It also sets the name when the edit was empty and nothing
    // was pushed.
    saved(path);
}

void SequenceDocument::saved(const QString& path) {
    stack_.setClean();
    setFileName(path);
}

std::vector<StepTable::Step> SequenceDocument::steps() const {
    return sequencer_.table().steps(sequencer_.stepCount());
}

int SequenceDocument::stepDuration() const {
    return sequencer_.stepDuration();
}

void SequenceDocument::setStepDuration(int milliseconds) {
    sequencer_.setStepDuration(milliseconds);
}

SequenceFile::Verdict SequenceDocument::open(const QString& path) {
    const SequenceFile::ReadResult read = SequenceFile::read(path);
    // Any other verdict leaves the table, the name and the undo steps as they were.
    if (read.verdict == SequenceFile::Verdict::Valid) {
        loaded(read.steps, path);
        emit opened();
    }
    return read.verdict;
}

SequenceFile::SaveFailure SequenceDocument::saveAs(const QString& path) {
    const SequenceFile::SaveFailure failure =
        SequenceFile::save(path, SequenceFile::write(steps()));
    // After a failed save the document keeps its former name and its unsaved state.
    if (failure == SequenceFile::SaveFailure::None)
        saved(path);
    return failure;
}

void SequenceDocument::setFileName(const QString& path) {
    filePath_ = path;
    const QString name = QFileInfo(path).fileName();
    // Only the name without its folder is announced: going from a/x to b/x updates `filePath_` but
    // emits nothing.
    if (name == fileName_)
        return;
    fileName_ = name;
    emit fileNameChanged(fileName_);
}
