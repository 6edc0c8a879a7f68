// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SequenceExport.h"

#include "core/LaneSvg.h"
#include "core/VcdWriter.h"
#include "ui/SequenceDocument.h"

#include <QFileInfo>

// Takes the document's steps and step duration as they stand at the call and turns them into an
// SVG, or into a VCD for the other format. Nothing is written here: `path` only supplies the
// picture's fallback title.
QByteArray SequenceExport::content(ExportFormat format, const QString& path) const {
    const std::vector<StepTable::Step> steps = document_.steps();
    const int stepMs = document_.stepDuration();
    return format == ExportFormat::Svg ? laneSvg(steps, stepMs, pictureTitle(path))
                                       : plannedVcd(steps, stepMs, names_);
}

QString SequenceExport::pictureTitle(const QString& path) const {
    const QString sequence = document_.fileName();
    return sequence.isEmpty() ? QFileInfo(path).fileName() : sequence;
}
