// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The sequence file: one 12-byte record per step, ten "0"/"1" for Voie 10 .. Voie 1, then
// carriage return and line feed; no header. The reader is strict so that every file the
// program accepts is one that any version of it reads the same way.
namespace SequenceFile {

constexpr int RecordSize = 12;
constexpr qint64 MaxSize = qint64(RecordSize) * StepTable::MaxSteps;

// How a read ended. The refusals are listed in the order they are tested.
enum class Verdict {
    Valid,
    WrongSize,         // not a whole number of records, none, too many, or not readable
    BadChannel,        // a byte of places 0..9 that is neither "0" nor "1"
    BadCarriageReturn, // place 10 is not a carriage return
    BadLineFeed,       // place 11 is not a line feed
    Failed,            // the content could not be held in memory
};

struct ReadResult {
    Verdict verdict = Verdict::Failed;
    std::vector<StepTable::Step> steps; // the file's steps, only when Valid
    qsizetype badOffset = -1;           // the byte that decided a refusal of its content
};

// Checks the bytes in file order; the first faulty byte decides.
ReadResult parse(QByteArrayView bytes);

// Reads and checks a file. A missing or unreadable file, a folder or a device counts as
// WrongSize; a file longer than MaxSize is refused from its size alone, without being read.
ReadResult read(const QString& path);

// The records of the given steps.
QByteArray write(const std::vector<StepTable::Step>& steps);

// Steps as text, the way they are copied and pasted: the records of the file, read by the file's
// rules except that a line may also end with a lone line feed (text editors drop the carriage
// return), and that the text may hold any number of steps. A text that is empty or ends inside
// a step is WrongSize; otherwise the first faulty byte decides, as in a file.
ReadResult parseText(QByteArrayView text);
QString text(const std::vector<StepTable::Step>& steps);

} // namespace SequenceFile
