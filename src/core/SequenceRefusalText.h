// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/SequenceFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Why a sequence file's content is refused, in the words both ondavel-cli and ondavel-mqtt
// give, with the window's error number: "ligne 3, colonne 5 : « 2 » n'est ni 0 ni 1
// (Erreur 28)". The cause is named where the window would only say which of its rules broke:
// a byte-order mark, lines ended by a line feed alone.
//
// `bytes` is what was read (at most one byte past the largest valid file), `declaredSize` the
// size the system gave for a file refused from its size alone (-1 when it was read), `result`
// the reader's verdict on those bytes.
QString sequenceRefusalText(QByteArrayView bytes, qint64 declaredSize,
                            const SequenceFile::ReadResult& result);

// A sequence file read and checked as ondavel-mqtt plays it: `refusal` is empty when it is valid.
struct CheckedSequence {
    SequenceFile::ReadResult result;
    QString refusal;
};
CheckedSequence readCheckedSequence(const QString& path);
