// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// What a user tells the program about the board's outputs: a name per channel, interlock groups
// (at most one output of a group on), the dead time between one output of a group going off and
// another going on, the longest time an output may stay on, and the values sent when the port
// opens and when a run ends. Channels are numbered 1..10 here, as the user sees them; Voie n is
// bit n-1 of a value.
//
// The default profile changes nothing: no names, no groups, no limits, no start or safe value.
struct BoardProfile {
    static constexpr int ChannelCount = 10;
    static constexpr int MaxNameLength = 24;
    static constexpr int DefaultDeadTime = 50;
    static constexpr int MaxDeadTime = 60000;
    static constexpr int MaxOnTimeLimit = 86400000;

    struct Group {
        QString name;
        OutputValue channels = 0; // one bit per channel, as in a value
        friend bool operator==(const Group&, const Group&) = default;
    };

    std::array<QString, ChannelCount> names; // [n-1]: the name of Voie n, empty for none
    std::vector<Group> groups;               // in the order of the file
    int deadTime = DefaultDeadTime;          // in ms
    std::array<std::optional<int>, ChannelCount> maxOnTime; // [n-1]: in ms
    std::optional<OutputValue> startValue;
    std::optional<OutputValue> safeValue;

    friend bool operator==(const BoardProfile&, const BoardProfile&) = default;

    // True when the profile asks for nothing: every program then behaves as without one.
    bool isEmpty() const { return *this == BoardProfile(); }
    static OutputValue bitOf(int channel) { return OutputValue(1u << (channel - 1)); }
    // The group that holds `channel`, or nullptr.
    const Group* groupOf(int channel) const;
    // The channel a user means by `text`: its number (1..10) or its name (case aside); 0 for none.
    int channelOf(const QString& text) const;
    // The first two channels of one group that `value` turns on together, lowest first.
    std::optional<std::pair<int, int>> sameGroupPair(OutputValue value) const;
    // Why `value` may not be put on the board whole, as a start value or a run's end value is
    // ("Voie 1 et Voie 2 sont du même groupe"); empty when it may. Checked before a run starts,
    // so that a run never ends on a value its rules then refuse.
    QString wholeValueRefusal(OutputValue value) const;
    // The value a run leaves on the board when it ends: its own, or else the safe value; none
    // when there is neither.
    std::optional<OutputValue> endValue(std::optional<OutputValue> runsOwn) const {
        return runsOwn ? runsOwn : safeValue;
    }
    // "Voie 3", or "Voie 3 (Chauffage)" when it has a name.
    QString channelLabel(int channel) const;
};

// "Voie 1 et Voie 2 sont du même groupe": why a value is refused, in every program.
QString sameGroupText(int first, int second);

// Why a profile is refused: the line (from 1; 0 when the fault is not on one line) and what is
// wrong there, in French.
struct ProfileFault {
    int line = 0;
    QString what;
    // "ligne 7 : la voie 11 n'existe pas (1 à 10)"
    QString text() const;
    friend bool operator==(const ProfileFault&, const ProfileFault&) = default;
};

struct ProfileReading {
    BoardProfile profile;              // the default profile when refused
    std::optional<ProfileFault> fault; // the first fault; nothing of the file is taken then
};

// Reads the text of a profile file (UTF-8, INI sections [voies], [groupes] and [securite]).
// Anything it does not know is a fault, so that a typing mistake is never a rule silently lost.
ProfileReading readBoardProfile(QByteArrayView bytes);

// The file's text for a profile, in a fixed order (channels 1..10, groups as given), so that a
// profile saved twice gives the same bytes; reading it back gives the same profile.
QByteArray boardProfileText(const BoardProfile& profile);

// Why a channel name or a group name cannot be used (empty when it can). The window's dialog
// checks a name as it is typed with the same rule the file reader applies.
QString channelNameFault(const QString& name);
QString groupNameFault(const QString& name);

// Where the profile is by default: $XDG_CONFIG_HOME/ondavel/profil.ini (~/.config without it).
QString defaultBoardProfilePath();

// A profile file taken from disk.
struct ProfileLoad {
    enum class Outcome {
        Absent,    // no such file: the default profile, which changes nothing
        Loaded,    // read and valid
        Refused,   // read, but not a valid profile: `fault` says where and why
        Unreadable // the system refused to read it: `systemError`
    };
    Outcome outcome = Outcome::Absent;
    BoardProfile profile;
    std::optional<ProfileFault> fault;
    int systemError = 0;
};
// The file's name is taken as bytes (core/LocalText.h), as every file name of the project.
ProfileLoad loadBoardProfile(const QString& path);

// The profile a program follows: the file given (an option, a setting), which must be there
// (ENOENT, Unreadable, when it is not), or else the user's own at defaultBoardProfilePath(),
// which may not be (Absent). Whatever is not Loaded or Absent stops the program before it sends
// anything: running without the rules the user believes in would be worse than not running.
ProfileLoad loadProgramProfile(const std::optional<QString>& given);

// Writes the profile whole or not at all (a power cut leaves the old file or the new one), the
// folder made if needed. The system's error number, 0 when written.
int saveBoardProfile(const QString& path, const BoardProfile& profile);
