// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"

#include <QString>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

// What the board holds that a profile's rules forbid, found before the profile is put in force:
// a rule applied over outputs that already break it would refuse every command that keeps them
// so, and say nothing of an output left on past its maximum.

// How long each output has been on ([n-1] for Voie n); none when off or not known.
using OnTimes = std::array<std::optional<std::chrono::milliseconds>, BoardProfile::ChannelCount>;

struct ProfileBreach {
    OutputValue channels = 0; // the outputs that break the rule
    // "Voie 1 et Voie 2 sont du même groupe", or "Voie 3 allumée depuis 2500 ms, sa durée
    // maximale est de 2000 ms"
    QString text;
    friend bool operator==(const ProfileBreach&, const ProfileBreach&) = default;
};

// The groups with more than one output on, in the profile's order, then the outputs on for at
// least their maximum, by channel.
std::vector<ProfileBreach> profileBreaches(const BoardProfile& profile, OutputValue board,
                                           const OnTimes& onFor);

// What ends them: the profile's safe value when it has one, or else what the board holds with
// the outputs of the breaches off.
OutputValue valueEndingBreaches(const BoardProfile& profile, OutputValue board,
                                const std::vector<ProfileBreach>& breaches);

// The question put to the user: the breaches, a line each, then what would be sent.
QString profileBreachQuestion(const BoardProfile& profile, OutputValue board,
                              const std::vector<ProfileBreach>& breaches);

// Since when each output has been on, from the frames that went out.
class OutputsOnSince {
public:
    using Clock = std::chrono::steady_clock;

    void frameSent(OutputValue value, Clock::time_point at);
    // The board's outputs are unknown (the port closed).
    void forget();
    // The value last sent, none while unknown.
    std::optional<OutputValue> value() const { return value_; }
    OnTimes onFor(Clock::time_point now) const;

private:
    std::optional<OutputValue> value_;
    std::array<std::optional<Clock::time_point>, BoardProfile::ChannelCount> since_;
};
