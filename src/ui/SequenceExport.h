// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FileChoice.h"

#include <QByteArray>
#include <QString>

class SequenceDocument;

// The sequence as files for the tools of the bench, without a window: the table as it stands, at
// the step duration in use (not one typed and not yet validated), as a picture of its lanes (SVG)
// or as the waveform it plans (VCD).
class SequenceExport {
public:
    explicit SequenceExport(const SequenceDocument& document) : document_(document) {}

    // What goes into `path` in `format`.
    QByteArray content(ExportFormat format, const QString& path) const;
    // The picture's title: the sequence's name, as the command line titles its picture; a table
    // never saved has none, and the picture's own name says what it is.
    QString pictureTitle(const QString& path) const;

private:
    const SequenceDocument& document_;
};
