// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"

#include <QString>

#include <array>
#include <variant>

// A board profile as a form shows it: every rule as text, a group given by its name on each of
// its channels (so that a channel is in one group at most by the form's very shape). The window's
// dialog fills one from the profile and reads the profile back from it, with the rules of the
// file reader, so that what the dialog takes is what the file would.
struct ProfileForm {
    using PerChannel = std::array<QString, BoardProfile::ChannelCount>;
    PerChannel names;
    PerChannel groups;
    PerChannel maxOnTimes; // in ms, empty for no limit
    QString deadTime;      // in ms
    QString startValue;    // as ondavel-cli send takes it; empty for none
    QString safeValue;

    static ProfileForm of(const BoardProfile& profile);
};

// Why a form is not a profile: the field (and its channel, from 1, for the fields of a channel)
// and what is wrong, in French, the field named first.
struct ProfileFormFault {
    enum class Field { Name, Group, MaxOnTime, DeadTime, StartValue, SafeValue };
    Field field = Field::Name;
    int channel = 0;
    QString text; // "Nom de la voie 3 : le nom contient un caractère de contrôle ou invisible"
    friend bool operator==(const ProfileFormFault&, const ProfileFormFault&) = default;
};

std::variant<BoardProfile, ProfileFormFault> profileOfForm(const ProfileForm& form);
