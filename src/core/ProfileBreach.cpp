// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ProfileBreach.h"

#include <QStringList>

namespace {

// Compares the outputs a board holds with a profile's groups and maximum on-times, and words the
// question asked before its rules apply. The frames sent give each channel's time on, which feeds
// the search for breaches; the breaches then give both the value that ends them and the question's
// text.
constexpr int Channels = BoardProfile::ChannelCount;

// Channels count from 1 and arrays from 0, so channel 0 must never come here: it would wrap to a
// huge index.
std::size_t indexOf(int channel) {
    return std::size_t(channel - 1);
}

// "Voie 1, Voie 2 et Voie 3"
QString channelList(OutputValue channels) {
    QStringList names;
    for (int channel = 1; channel <= Channels; ++channel)
        if (channels & BoardProfile::bitOf(channel))
            names << QStringLiteral("Voie %1").arg(channel);
    // Returns one name alone, or an empty text for no channel, before takeLast() needs a name to
    // take.
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
}

} // namespace

std::vector<ProfileBreach> profileBreaches(const BoardProfile& profile, OutputValue board,
                                           const OnTimes& onFor) {
    std::vector<ProfileBreach> breaches;
    for (const BoardProfile::Group& group : profile.groups) {
        const OutputValue on = board & group.channels;
        // Subtracting 1 and masking drops the lowest set bit: 0101 leaves 0100, so two are on,
        // while 0100 leaves 0.
        if (on & (on - 1)) // two bits or more
            breaches.push_back({on, QStringLiteral("%1 sont du même groupe").arg(channelList(on))});
    }
    for (int channel = 1; channel <= Channels; ++channel) {
        const auto limit = profile.maxOnTime[indexOf(channel)];
        const auto on = onFor[indexOf(channel)];
        // A channel whose time on is unknown is passed over. Reaching the limit is already a
        // breach: with 500 ms, 499 passes and 500 does not.
        if (!limit || !on || !(board & BoardProfile::bitOf(channel)) ||
            *on < std::chrono::milliseconds(*limit))
            continue;
        breaches.push_back(
            {BoardProfile::bitOf(channel),
             QStringLiteral("Voie %1 allumée depuis %2 ms, sa durée maximale est de %3 ms")
                 .arg(channel)
                 .arg(on->count())
                 .arg(*limit)});
    }
    return breaches;
}

OutputValue valueEndingBreaches(const BoardProfile& profile, OutputValue board,
                                const std::vector<ProfileBreach>& breaches) {
    // The safe value wins whatever the breaches are, and may switch other channels too.
    if (profile.safeValue)
        return *profile.safeValue;
    OutputValue breaching = 0;
    for (const ProfileBreach& breach : breaches)
        breaching |= breach.channels;
    // Every channel of a breach goes off, not all but one: board 0111 with breach 0011 leaves
    // 0100.
    return OutputValue(board & ~breaching);
}

QString profileBreachQuestion(const BoardProfile& profile, OutputValue board,
                              const std::vector<ProfileBreach>& breaches) {
    QStringList lines{QStringLiteral("Les sorties de la carte ne respectent pas ce profil :")};
    OutputValue breaching = 0;
    for (const ProfileBreach& breach : breaches) {
        lines << breach.text;
        // Merged as bits, so a channel in two breaches is named once in the question.
        breaching |= breach.channels;
    }
    const OutputValue ending = valueEndingBreaches(profile, board, breaches);
    lines << QString();
    if (profile.safeValue)
        lines << QStringLiteral("Envoyer la valeur de repli (%1) avant d'appliquer ses règles ?")
                     .arg(outputValueText(ending));
    else
        lines << QStringLiteral("Envoyer la valeur %1 pour éteindre %2 avant d'appliquer ses "
                                "règles ?")
                     .arg(outputValueText(ending), channelList(breaching));
    return lines.join(QLatin1Char('\n'));
}

// A channel that stays on keeps its first time: on at 0 and again at 200, it counts from 0; off at
// 300 and on at 400, it counts from 400.
void OutputsOnSince::frameSent(OutputValue value, Clock::time_point at) {
    for (int channel = 1; channel <= Channels; ++channel) {
        auto& since = since_[indexOf(channel)];
        if (!(value & BoardProfile::bitOf(channel)))
            since.reset();
        else if (!since)
            since = at;
    }
    value_ = value;
}

void OutputsOnSince::forget() {
    value_.reset();
    since_.fill(std::nullopt);
}

OnTimes OutputsOnSince::onFor(Clock::time_point now) const {
    OnTimes times;
    // Rounds down to whole milliseconds, so a limit is not seen as reached early; channels without
    // a start time get no duration.
    for (std::size_t at = 0; at < since_.size(); ++at)
        if (since_[at])
            times[at] = std::chrono::duration_cast<std::chrono::milliseconds>(now - *since_[at]);
    return times;
}
