// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PlayRequest.h"

#include "core/PlayBounds.h"
#include "core/ValueArgument.h"
#include "core/WholeNumberOption.h"

#include <chrono>

// Turns typed words into the settings of a play, then applies those settings to a table of steps
// and a board profile. The setters hand back an error text, or nothing when the word was accepted.
// The step range must be checked against the table before schedule() and rulesFault() use it.
std::optional<QString> PlayRequest::setStep(const QString& origin, const QString& text) {
    return wholeNumberOption(origin, text, ShortestStepMs, LongestStepMs, stepMs);
}

std::optional<QString> PlayRequest::setRepeat(const QString& origin, const QString& text) {
    return wholeNumberOption(origin, text, FewestPasses, MostPasses, repeat);
}

std::optional<QString> PlayRequest::setFrom(const QString& origin, const QString& text) {
    // Filled first because the parser writes through a reference to the number inside, which an
    // empty optional does not have.
    from = 0;
    return wholeNumberOption(origin, text, 1, StepTable::MaxSteps, *from);
}

std::optional<QString> PlayRequest::setTo(const QString& origin, const QString& text) {
    to = 0;
    return wholeNumberOption(origin, text, 1, StepTable::MaxSteps, *to);
}

std::optional<QString> PlayRequest::setFinal(const QString& text) {
    // A refused text also clears any final value set earlier.
    finalValue = parseValueArgument(text);
    if (!finalValue)
        return refusedValueText(text);
    return std::nullopt;
}

StepSchedule PlayRequest::schedule(int stepCount) const {
    return StepSchedule(firstStep(), lastStep(stepCount), passes(),
                        std::chrono::milliseconds(stepMs));
}

std::optional<SequenceFault> PlayRequest::rulesFault(const std::vector<StepTable::Step>& steps,
                                                     const BoardProfile& profile) const {
    // Needs 1 <= first <= last <= size. From 3 to 5 copies indexes 2 to 4, the end iterator being
    // exclusive.
    const auto played = std::vector<StepTable::Step>(steps.begin() + (firstStep() - 1),
                                                     steps.begin() + lastStep(int(steps.size())));
    const auto faults = checkSequence(played, profile, stepMs, passes());
    if (faults.empty())
        return std::nullopt;
    // Numbered as in the file, not from the first step played.
    SequenceFault fault = faults.front();
    // With a play from step 3, a fault at step 2 of the copy is step 4 of the file.
    fault.step += firstStep() - 1;
    fault.lastStep += firstStep() - 1;
    return fault;
}

QString PlayRequest::finalRefusal(const BoardProfile& profile) const {
    return finalValue ? profile.wholeValueRefusal(*finalValue) : QString();
}
