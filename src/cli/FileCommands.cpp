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
#include "core/DurableFile.h"

#include <cstdio>

int runCheck(const Plan& plan) {
    int exitCode = ExitDone;
    for (const QString& path : plan.files) {
        const auto result = SequenceFile::read(path);
        if (result.verdict == SequenceFile::Verdict::Valid) {
            printOut(path + QStringLiteral(" : ") +
                     acceptanceText(int(result.steps.size()), plan.stepMs));
        } else {
            printError(path + QStringLiteral(" : ") + refusalText(path, result));
            exitCode = ExitFileRefused;
        }
    }
    return exitCode;
}

int runShow(const Plan& plan) {
    const QString& path = plan.files.front();
    // The picture written over the sequence it shows would lose the sequence.
    if (!plan.svgOut.isEmpty() && plan.svgOut != u"-" && sameFileOnDisk(plan.svgOut, path)) {
        printError(QStringLiteral("--svg « %1 » est le fichier de la séquence : l'image le "
                                  "remplacerait ; choisissez un autre nom")
                       .arg(plan.svgOut));
        return ExitUsage;
    }
    const auto result = SequenceFile::read(path);
    if (result.verdict != SequenceFile::Verdict::Valid) {
        printError(path + QStringLiteral(" : ") + refusalText(path, result));
        return ExitFileRefused;
    }
    if (plan.svgOut.isEmpty()) {
        if (plan.stepGiven)
            printOut(acceptanceText(int(result.steps.size()), plan.stepMs));
        for (const QString& line : laneText(result.steps, outputWidth()))
            printOut(line);
        return ExitDone;
    }
    const QByteArray svg =
        laneSvg(result.steps, plan.stepGiven ? std::optional(plan.stepMs) : std::nullopt);
    if (plan.svgOut == u"-") {
        std::fwrite(svg.constData(), 1, std::size_t(svg.size()), stdout);
        return ExitDone;
    }
    if (const QString error = writeOutputFile(plan.svgOut, svg); !error.isEmpty()) {
        printError(QStringLiteral("impossible d'écrire %1 (%2) : vérifiez le dossier et ses droits")
                       .arg(plan.svgOut, error));
        return 1;
    }
    return ExitDone;
}
