// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/FileVerdictText.h"

#include "cli/ScheduleText.h"
#include "core/SequenceRefusalText.h"
#include "link/SystemErrorText.h"

#include <cerrno>

// Words the verdict on a file that was read. A system error comes before the content: ENOENT has
// its own sentence, another error number gives the system's text, and only with 0 are the bytes
// themselves explained.
QString refusalText(const SequenceInput& input) {
    if (input.systemError == ENOENT)
        return QStringLiteral("fichier introuvable (%1)")
            .arg(SequenceFile::refusalCaption(input.result.verdict));
    if (input.systemError != 0)
        return QStringLiteral("illisible : %1 (%2)")
            .arg(systemErrorText(input.systemError),
                 SequenceFile::refusalCaption(input.result.verdict));
    return sequenceRefusalText(input.bytes, input.declaredSize, input.result);
}

// The product is widened first: 3,000,000 steps of 1000 ms exceed a 32-bit int.
QString acceptanceText(int steps, int stepMs) {
    return QStringLiteral("%1 pas, %2 à %3 ms le pas")
        .arg(steps)
        .arg(durationText(std::chrono::milliseconds(qint64(steps) * stepMs)))
        .arg(stepMs);
}
