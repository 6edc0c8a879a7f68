// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ProfileForm.h"

#include "core/ValueArgument.h"

#include <algorithm>
#include <optional>

namespace {

using Field = ProfileFormFault::Field;

// Spaces around the number are allowed, and both bounds are accepted. Empty text is not a number
// to toInt, so it gives none like any other bad input; a caller for which a blank field is valid
// has to test for it before calling.
std::optional<int> milliseconds(const QString& text, int least, int most) {
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    if (!ok || ms < least || ms > most)
        return std::nullopt;
    return ms;
}

QString millisecondsWanted(int least, int most) {
    return QStringLiteral("un nombre entier de millisecondes de %1 à %2 est attendu")
        .arg(least)
        .arg(most);
}

// The field a fault of the file reader is about, from the channels it names; the text stays the
// reader's, which already names the channel or the group.
ProfileFormFault wholeFault(const QString& what, const ProfileForm& form) {
    // "depart : Voie 1 et Voie 2 sont du même groupe"
    const auto valueFault = [&what](const QString& key) {
        // The key is matched with its separator, and both are cut off, so that "depart : Voie 1 et
        // Voie 2 sont du même groupe" becomes "Valeur de départ : Voie 1 et Voie 2 sont du même
        // groupe".
        const QString lead = key + QStringLiteral(" : ");
        return what.startsWith(lead) ? std::optional(what.mid(lead.size())) : std::nullopt;
    };
    // The two values are tried before the names and groups: what follows their key may itself
    // quote a name, and the searches below would then point at that channel instead of the value.
    if (const auto rest = valueFault(QStringLiteral("depart")))
        return {Field::StartValue, 0, QStringLiteral("Valeur de départ : %1").arg(*rest)};
    if (const auto rest = valueFault(QStringLiteral("repli")))
        return {Field::SafeValue, 0, QStringLiteral("Valeur de repli : %1").arg(*rest)};
    // A name given twice is a fault of its second channel, as the file gives it on that line.
    for (int n = BoardProfile::ChannelCount; n >= 1; --n) {
        // The name is searched for as typed and the group below trimmed, because that is how
        // profileOfForm put each into the profile the reader was given. Empty ones are skipped,
        // having nothing to be recognised by.
        const QString& name = form.names.at(std::size_t(n - 1));
        if (!name.isEmpty() && what.contains(QStringLiteral("« %1 »").arg(name)))
            return {Field::Name, n, QStringLiteral("Nom de la voie %1 : %2").arg(n).arg(what)};
    }
    for (int n = 1; n <= BoardProfile::ChannelCount; ++n) {
        const QString& group = form.groups.at(std::size_t(n - 1)).trimmed();
        if (!group.isEmpty() && what.contains(QStringLiteral("« %1 »").arg(group)))
            return {Field::Group, n, QStringLiteral("Groupe de la voie %1 : %2").arg(n).arg(what)};
    }
    // When no key, name or group is recognised, the fault still needs a field: it goes to the
    // first name, with the reader's text unchanged.
    return {Field::Name, 1, what};
}

} // namespace

// The reverse of profileOfForm. A rule the profile does not have leaves its field empty, but the
// dead time is written even when it is 0, since profileOfForm refuses an empty one.
ProfileForm ProfileForm::of(const BoardProfile& profile) {
    ProfileForm form;
    form.names = profile.names;
    for (int n = 1; n <= BoardProfile::ChannelCount; ++n) {
        const auto at = std::size_t(n - 1);
        // The group's name is repeated on each of its channels: a group of Voie 1 and Voie 3 fills
        // fields 1 and 3 and leaves 2 empty. profileOfForm joins them again by that name.
        if (const BoardProfile::Group* group = profile.groupOf(n))
            form.groups.at(at) = group->name;
        if (const auto& ms = profile.maxOnTime.at(at))
            form.maxOnTimes.at(at) = QString::number(*ms);
    }
    form.deadTime = QString::number(profile.deadTime);
    if (profile.startValue)
        form.startValue = outputValueText(*profile.startValue);
    if (profile.safeValue)
        form.safeValue = outputValueText(*profile.safeValue);
    return form;
}

// Builds the profile field by field and stops at the first fault, so one fault is told at a time:
// for each channel its name, group and longest time on, then the dead time, then the two values.
// What passes is written out as file text and read back, which applies the rules that involve
// several fields at once; wholeFault turns a refusal there into a field of the form.
std::variant<BoardProfile, ProfileFormFault> profileOfForm(const ProfileForm& form) {
    BoardProfile profile;
    for (int n = 1; n <= BoardProfile::ChannelCount; ++n) {
        const auto at = std::size_t(n - 1);
        const QString& name = form.names.at(at);
        // An empty name is accepted whatever channelNameFault says of it: the channel simply has
        // no name.
        if (const QString fault = channelNameFault(name); !name.isEmpty() && !fault.isEmpty())
            return ProfileFormFault{Field::Name, n,
                                    QStringLiteral("Nom de la voie %1 : %2").arg(n).arg(fault)};
        profile.names.at(at) = name;

        // Spaces around a group's name are not part of it, as in the file.
        const QString group = form.groups.at(at).trimmed();
        if (!group.isEmpty()) {
            if (const QString fault = groupNameFault(group); !fault.isEmpty())
                return ProfileFormFault{
                    Field::Group, n, QStringLiteral("Groupe de la voie %1 : %2").arg(n).arg(fault)};
            // Channels whose trimmed group names are equal share one entry: "A" on Voie 1 and Voie
            // 3 makes a single group holding both bits. The groups stand in the order of the first
            // channel that names each.
            auto it = std::find_if(profile.groups.begin(), profile.groups.end(),
                                   [&](const BoardProfile::Group& g) { return g.name == group; });
            if (it == profile.groups.end())
                profile.groups.push_back({group, BoardProfile::bitOf(n)});
            else
                it->channels |= BoardProfile::bitOf(n);
        }

        const QString& maxOn = form.maxOnTimes.at(at);
        // A blank field means no limit and leaves the optional unset. A typed 0 is refused, the
        // least being 1 ms.
        if (!maxOn.trimmed().isEmpty()) {
            const auto ms = milliseconds(maxOn, 1, BoardProfile::MaxOnTimeLimit);
            if (!ms)
                return ProfileFormFault{
                    Field::MaxOnTime, n,
                    QStringLiteral("Durée max. de la voie %1 : %2")
                        .arg(n)
                        .arg(millisecondsWanted(1, BoardProfile::MaxOnTimeLimit))};
            profile.maxOnTime.at(at) = *ms;
        }
    }

    // Unlike the longest time on, this field may not be blank; no dead time is written as 0.
    const auto deadTime = milliseconds(form.deadTime, 0, BoardProfile::MaxDeadTime);
    if (!deadTime)
        return ProfileFormFault{Field::DeadTime, 0,
                                QStringLiteral("Temps mort : %1")
                                    .arg(millisecondsWanted(0, BoardProfile::MaxDeadTime))};
    profile.deadTime = *deadTime;

    // True means the field can be used, not that it holds a value: blank text succeeds and leaves
    // the optional unset, while text that does not parse returns false.
    const auto value = [](const QString& text, std::optional<OutputValue>& into) {
        const QString given = text.trimmed();
        if (given.isEmpty())
            return true;
        into = parseValueArgument(given);
        return into.has_value();
    };
    if (!value(form.startValue, profile.startValue))
        return ProfileFormFault{Field::StartValue, 0,
                                QStringLiteral("Valeur de départ : %1")
                                    .arg(refusedValueText(form.startValue.trimmed()))};
    if (!value(form.safeValue, profile.safeValue))
        return ProfileFormFault{
            Field::SafeValue, 0,
            QStringLiteral("Valeur de repli : %1").arg(refusedValueText(form.safeValue.trimmed()))};

    // The file reader has the last word: a group of one channel, a name given twice, a start
    // value that breaks a group are refused here as they would be in the file.
    const ProfileReading reading = readBoardProfile(boardProfileText(profile));
    if (reading.fault)
        return wholeFault(reading.fault->what, form);
    // The reader's profile is returned, not the one built above, so that the caller holds just
    // what the written text reads back as.
    return reading.profile;
}
