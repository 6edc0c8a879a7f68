// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileVerdictText.h"
#include "cli/LaneText.h"
#include "cli/OutputFile.h"
#include "cli/RunProfile.h"
#include "core/DurableFile.h"
#include "core/LaneSvg.h"
#include "core/SequenceCheck.h"
#include "core/VcdWriter.h"
#include "link/SystemErrorText.h"

// Judges sequence files against the plan's profile and step time, or renders one of them as text
// lanes, an SVG image or a VCD diagram. Both commands end with ExitUsage on a refused profile and
// ExitFileRefused on a file that does not read as valid. The check goes on after a refusal: with
// three files and a bad second one, the third is still judged and the result is ExitFileRefused. A
// failed standard output only stops the printing here; Console keeps the error.
int runCheck(const Plan& plan) {
    const RunProfile profile = runProfile(plan);
    if (!profile.refusal.isEmpty()) {
        printError(profile.refusal);
        return ExitUsage;
    }
    int exitCode = ExitDone;
    for (const QString& path : plan.files) {
        const SequenceInput input = readSequence(path);
        // Only a valid file has its steps checked, so an empty list does not mean acceptance by
        // itself: the verdict is tested again below.
        const std::vector<SequenceFault> faults =
            input.result.verdict == SequenceFile::Verdict::Valid
                ? checkSequence(input.result.steps, profile.profile, plan.stepMs)
                : std::vector<SequenceFault>();
        if (!faults.empty()) {
            for (const SequenceFault& fault : faults)
                printError(displayName(path) + QStringLiteral(" : ") + fault.text());
            exitCode = ExitFileRefused;
        } else if (input.result.verdict == SequenceFile::Verdict::Valid) {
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

namespace {

// Standard output for "-" (a failure there is said once, at the end); otherwise the named file,
// a node that is not a regular file written in place. False when the file could not be written.
bool writeShowOutput(const QString& target, const QByteArray& bytes) {
    if (target == u"-") {
        writeOut(bytes);
        return true;
    }
    if (const int error = writeOutputFile(target, bytes); error != 0) {
        sayUnwritable(target, error);
        return false;
    }
    return true;
}

} // namespace

int runShow(const Plan& plan) {
    // The plan must hold at least one file, as front() has no meaning on an empty list; further
    // ones would be ignored.
    const QString& path = plan.files.front();
    const NamedOutput outputs[] = {{"--svg", plan.svgOut, "l'image"},
                                   {"--vcd", plan.vcdOut, "le chronogramme"}};
    // Both targets are tested before anything is read or written, so a refused --vcd does not
    // leave a new --svg file behind.
    for (const NamedOutput& output : outputs) {
        if (writesOverTheSequence(output, path))
            return ExitUsage;
    }
    const SequenceInput input = readSequence(path);
    const SequenceFile::ReadResult& result = input.result;
    if (result.verdict != SequenceFile::Verdict::Valid) {
        printError(displayName(path) + QStringLiteral(" : ") + refusalText(input));
        return ExitFileRefused;
    }
    const RunProfile profile = runProfile(plan);
    if (!profile.refusal.isEmpty()) {
        printError(profile.refusal);
        return ExitUsage;
    }
    if (plan.svgOut.isEmpty() && plan.vcdOut.isEmpty()) {
        if (plan.stepGiven)
            printOut(acceptanceText(int(result.steps.size()), plan.stepMs));
        // A width of 0 means none was asked for: outputWidth() is already that of a whole line, so
        // the labels are not added to it.
        for (const QString& line :
             // --width counts the lanes, as a user who asks for 100 steps a line means.
             laneText(result.steps,
                      plan.width > 0 ? laneLabelWidth(profile.profile) + plan.width : outputWidth(),
                      profile.profile)) {
            if (!printOut(line))
                break; // said once, at the end
        }
        return ExitDone;
    }
    // The image receives a step time only when one was given, while the diagram below uses
    // plan.stepMs in either case.
    if (!plan.svgOut.isEmpty() &&
        !writeShowOutput(plan.svgOut,
                         laneSvg(result.steps,
                                 plan.stepGiven ? std::optional(plan.stepMs) : std::nullopt,
                                 displayName(path))))
        return 1;
    // The image is already written by now, and it stays in place if this second output fails.
    if (!plan.vcdOut.isEmpty() &&
        !writeShowOutput(plan.vcdOut, plannedVcd(result.steps, plan.stepMs, profile.profile.names)))
        return 1;
    return ExitDone;
}
