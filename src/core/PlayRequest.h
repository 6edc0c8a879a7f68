// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"
#include "core/SequenceCheck.h"
#include "core/StepSchedule.h"
#include "core/StepTable.h"

#include <QString>

#include <optional>
#include <vector>

// A play of a sequence file as ondavel-cli's play, the session's play and ondavel-mqtt's
// sequence/play ask for it. Each front end reads its own words into one (a word typed on a
// command line through the setters below, with their limits and messages), holds it to its file
// and the board profile with the checks below, and plays it as SequencePlay::requestOf makes it;
// each says a refusal in its own words.
struct PlayRequest {
    // The sequence file: a path ("-" for standard input, ondavel-cli) or a file of the
    // sequences' folder, resolved (ondavel-mqtt).
    QString filePath;
    int stepMs = 1000;
    int repeat = 1;
    bool loop = false;
    // The first and last steps played, from 1; none: the file's first and last.
    std::optional<int> from;
    std::optional<int> to;
    // The value left on the board at every end where the port remains; none: the profile's
    // safe value, if any (endValue).
    std::optional<OutputValue> finalValue;
    // Where the run is recorded: an output of ondavel-cli, a record's name for ondavel-mqtt;
    // empty: none.
    QString record;

    // From a word typed as the value of option `origin` ("--step"), the error naming it so.
    std::optional<QString> setStep(const QString& origin, const QString& text);
    std::optional<QString> setRepeat(const QString& origin, const QString& text);
    std::optional<QString> setFrom(const QString& origin, const QString& text);
    std::optional<QString> setTo(const QString& origin, const QString& text);
    std::optional<QString> setFinal(const QString& text);

    // Passes of the schedule: 0 in a loop.
    int passes() const { return loop ? 0 : repeat; }
    int firstStep() const { return from.value_or(1); }
    int lastStep(int stepCount) const { return to.value_or(stepCount); }
    // The steps played of a file of `stepCount`, and when (the range is checked beforehand).
    StepSchedule schedule(int stepCount) const;
    // The first fault of the steps played, as they are played, under the profile's rules, its
    // steps numbered as in the file.
    std::optional<SequenceFault> rulesFault(const std::vector<StepTable::Step>& steps,
                                            const BoardProfile& profile) const;
    // Why the play's own final value may not end it under the profile (it goes out whole, after
    // the play, whatever the board holds then); empty when it may, or when there is none.
    QString finalRefusal(const BoardProfile& profile) const;
    // The value the play leaves on the board: its own, or else the profile's safe value.
    std::optional<OutputValue> endValue(const BoardProfile& profile) const {
        return profile.endValue(finalValue);
    }
};
