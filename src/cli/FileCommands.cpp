// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileVerdictText.h"
#include "cli/LaneSvg.h"
#include "cli/LaneText.h"
#include "cli/OutputFile.h"
#include "cli/SystemErrorText.h"
#include "core/DurableFile.h"

int runCheck(const Plan& plan) {
    int exitCode = ExitDone;
    for (const QString& path : plan.files) {
        const SequenceInput input = readSequence(path);
        if (input.result.verdict == SequenceFile::Verdict::Valid) {
            if (!printOut(displayName(path) + QStringLiteral(" : ") +
                          acceptanceText(int(input.result.steps.size()), plan.stepMs)))
                break; // said once, at the end
        } else {
            printError(displayName(path) + QStringLiteral(" : ") + refusalText(input));
            exitCode = ExitFileRefused;
        }
    }
    return exitCode;
}

int runShow(const Plan& plan) {
    const QString& path = plan.files.front();
    // The picture written over the sequence it shows would lose the sequence.
    if (!plan.svgOut.isEmpty() && plan.svgOut != u"-" && path != u"-" &&
        sameFileOnDisk(plan.svgOut, path)) {
        printError(QStringLiteral("--svg « %1 » est le fichier de la séquence : l'image le "
                                  "remplacerait ; choisissez un autre nom")
                       .arg(plan.svgOut));
        return ExitUsage;
    }
    const SequenceInput input = readSequence(path);
    const SequenceFile::ReadResult& result = input.result;
    if (result.verdict != SequenceFile::Verdict::Valid) {
        printError(displayName(path) + QStringLiteral(" : ") + refusalText(input));
        return ExitFileRefused;
    }
    if (plan.svgOut.isEmpty()) {
        if (plan.stepGiven)
            printOut(acceptanceText(int(result.steps.size()), plan.stepMs));
        for (const QString& line :
             // --width counts the lanes, as a user who asks for 100 steps a line means.
             laneText(result.steps, plan.width > 0 ? LaneLabelWidth + plan.width : outputWidth())) {
            if (!printOut(line))
                break; // said once, at the end
        }
        return ExitDone;
    }
    const QByteArray svg =
        laneSvg(result.steps, plan.stepGiven ? std::optional(plan.stepMs) : std::nullopt,
                displayName(path));
    if (plan.svgOut == u"-") {
        writeOut(svg);
        return ExitDone;
    }
    if (const int error = writeOutputFile(plan.svgOut, svg); error != 0) {
        printError(QStringLiteral("impossible d'écrire %1 (%2) : vérifiez le dossier et ses droits")
                       .arg(plan.svgOut, systemErrorText(error)));
        return 1;
    }
    return ExitDone;
}
