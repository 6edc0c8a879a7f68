// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/VcdWriter.h"
#include "ui/FileChoice.h"

#include <QByteArray>
#include <QString>

class SequenceDocument;

// The sequence as files for the tools of the bench, without a window: the table as it stands, at
// the step duration in use (not one typed and not yet validated), as a picture of its lanes (SVG)
// or as the waveform it plans (VCD), whose wires take the names of the profile in use as the
// programs' do. The waveform is the table's: each step's value at its time, as `ondavel-cli show
// --vcd` gives it; the frames the profile's dead time splits a step into are the record's.
class SequenceExport {
public:
    explicit SequenceExport(const SequenceDocument& document,
                            const VcdWriter::ChannelNames& names = {})
        : document_(document), names_(names) {}

    // What goes into `path` in `format`.
    QByteArray content(ExportFormat format, const QString& path) const;
    // The picture's title: the sequence's name, as the command line titles its picture; a table
    // never saved has none, and the picture's own name says what it is.
    QString pictureTitle(const QString& path) const;

private:
    const SequenceDocument& document_;
    VcdWriter::ChannelNames names_;
};
