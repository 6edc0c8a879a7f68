// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/SequenceCheck.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// Goes through a list of output values against a profile's rules and returns what breaks them, in
// step order. One Checker serves one call: it looks at each step alone for groups, at the changes
// between steps for dead times, and at stretches of steps for the time on, gathering the faults in
// one list that is sorted at the end. Unless there is exactly one pass, the sequence is treated as
// a ring, so that faults across its end and start are found too. Indices count from 0 inside and
// from 1 in the faults.
constexpr int Channels = BoardProfile::ChannelCount;

// Holds references to the caller's steps and profile, so it must not outlive them. faults() adds
// to the list it returns, so it is meant to be called once.
class Checker {
public:
    // The step lasts at least 1 ms here, because report divides by it.
    Checker(const std::vector<OutputValue>& steps, const BoardProfile& profile, int stepDuration,
            int passes)
        : steps_(steps), profile_(profile), stepDuration_(std::max(stepDuration, 1)),
          passes_(passes), joined_(passes != 1) {}

    std::vector<SequenceFault> faults() {
        for (std::size_t i = 0; i < steps_.size(); ++i)
            checkGroups(int(i));
        if (!steps_.empty())
            checkDeadTimes();
        for (int channel = 1; channel <= Channels; ++channel)
            if (const auto limit = profile_.maxOnTime[std::size_t(channel - 1)])
                checkRuns(channel, *limit);
        // The checks add their faults rule by rule. The sort is stable, so faults of the same step
        // and kind stay in the order they were found.
        std::stable_sort(faults_.begin(), faults_.end(), [](const auto& a, const auto& b) {
            return a.step != b.step ? a.step < b.step : a.kind < b.kind;
        });
        return faults_;
    }

private:
    void add(SequenceFault::Kind kind, int index, int lastIndex, OutputValue channels,
             const QString& what) {
        faults_.push_back({kind, index + 1, lastIndex + 1, channels, what});
    }

    void checkGroups(int index) {
        const OutputValue value = steps_[std::size_t(index)];
        for (const BoardProfile::Group& group : profile_.groups) {
            const OutputValue on = value & group.channels;
            // The value is cut down to one group first, so each broken group gets its own fault.
            // The text names one pair, while the channels carry all the outputs of that group that
            // are on.
            if (const auto pair = profile_.sameGroupPair(on))
                add(SequenceFault::Kind::SameGroup, index, index, on,
                    sameGroupText(pair->first, pair->second));
        }
    }

    // Steps in the order they go out; with passes that follow each other, a second pass, so
    // that the first step is seen after the last one.
    void checkDeadTimes() {
        const qsizetype count = qsizetype(steps_.size());
        // Starting at 1 leaves the very first step out, as nothing shown precedes it. In the
        // second pass, t equal to count compares the last step with the first.
        const qsizetype timeline = joined_ ? 2 * count : count;
        std::array<std::optional<qsizetype>, Channels> wentOff; // the step it went off at
        for (qsizetype t = 1; t < timeline; ++t) {
            const OutputValue before = steps_[std::size_t((t - 1) % count)];
            const OutputValue value = steps_[std::size_t(t % count)];
            // Outputs going off are recorded before those coming on are looked at, so that a swap
            // within one step is seen as zero steps apart.
            for (int channel = 1; channel <= Channels; ++channel) {
                const OutputValue bit = BoardProfile::bitOf(channel);
                if ((before & bit) && !(value & bit))
                    wentOff[std::size_t(channel - 1)] = t;
            }
            for (int channel = 1; channel <= Channels; ++channel) {
                const OutputValue bit = BoardProfile::bitOf(channel);
                const BoardProfile::Group* group = profile_.groupOf(channel);
                if (!group || (before & bit) || !(value & bit))
                    continue;
                int mate = 0;
                for (int other = 1; other <= Channels; ++other) {
                    const auto off = wentOff[std::size_t(other - 1)];
                    // Picks the output of the group that went off last, the one with the least
                    // time behind it; on a tie the lowest channel stays. Testing mate for 0 first
                    // keeps the index from going below zero.
                    if (other != channel && (group->channels & BoardProfile::bitOf(other)) && off &&
                        (mate == 0 || *off > *wentOff[std::size_t(mate - 1)]))
                        mate = other;
                }
                if (mate == 0)
                    continue;
                // The on-frame waits the rest of the dead time, within the step it belongs to.
                const qint64 stepsBetween = t - *wentOff[std::size_t(mate - 1)];
                // The dead time must end strictly before the step does. With 100 ms for both, a
                // swap within one step is a fault, as 100 is not less than 100; with one step
                // between, 100 is less than 200 and it passes.
                if (qint64(profile_.deadTime) < (stepsBetween + 1) * stepDuration_)
                    continue;
                const int index = int(t % count);
                const QString what =
                    stepsBetween == 0
                        ? QStringLiteral("Voie %1 s'éteint et Voie %2 s'allume : le temps mort de "
                                         "%3 ms ne tient pas dans un pas de %4 ms")
                              .arg(mate)
                              .arg(channel)
                              .arg(profile_.deadTime)
                              .arg(stepDuration_)
                        : QStringLiteral("Voie %1 s'allume %2 pas après l'extinction de Voie %3 : "
                                         "le temps mort de %4 ms ne tient pas dans %5 pas de %6 ms")
                              .arg(channel)
                              .arg(stepsBetween)
                              .arg(mate)
                              .arg(profile_.deadTime)
                              .arg(stepsBetween + 1)
                              .arg(stepDuration_);
                const SequenceFault fault{SequenceFault::Kind::NoDeadTime, index + 1, index + 1,
                                          OutputValue(bit | BoardProfile::bitOf(mate)), what};
                // The second pass meets the changes of the first again, so a fault equal to one
                // already listed is dropped.
                if (std::find(faults_.begin(), faults_.end(), fault) == faults_.end())
                    faults_.push_back(fault);
            }
        }
    }

    bool isOn(int channel, std::size_t index) const {
        return steps_[index] & BoardProfile::bitOf(channel);
    }

    // Each stretch of steps with `channel` on; with passes that follow each other, the stretch
    // at the end goes on into the one at the start.
    void checkRuns(int channel, int limit) {
        const std::size_t count = steps_.size();
        std::size_t first = 0;
        while (first < count) {
            if (!isOn(channel, first)) {
                ++first;
                continue;
            }
            std::size_t last = first;
            while (last + 1 < count && isOn(channel, last + 1))
                ++last;
            const bool wholeSequence = first == 0 && last + 1 == count;
            // On throughout, the time adds up over the passes: 10 steps played 3 times count as
            // 30, and 0 passes as without end. Returning here also guarantees that the wrap below
            // meets a step with the channel off.
            if (joined_ && wholeSequence) {
                // On from start to end of every pass.
                report(channel, limit, 0, count - 1, passes_ == 0 ? -1 : qint64(count) * passes_);
                return;
            }
            // With 5 steps and the channel on in steps 1, 2 and 5, the stretch 1 to 2 is passed
            // over here and counted when the loop reaches step 5.
            if (joined_ && first == 0 && isOn(channel, count - 1)) {
                first = last + 1; // taken with the stretch at the end
                continue;
            }
            std::size_t end = last;
            qint64 length = qint64(last - first + 1);
            // In that example the stretch runs from step 5 to step 2 and is 1 + 2 = 3 steps long,
            // so a fault's last step can come before its first.
            if (joined_ && last + 1 == count && isOn(channel, 0)) {
                end = 0;
                while (isOn(channel, end + 1))
                    ++end;
                length += qint64(end + 1);
            }
            report(channel, limit, first, end, length);
            // The scan goes on from last, not from end, which may have wrapped round to the start.
            first = last + 1;
        }
    }

    // `steps` of -1: without end.
    void report(int channel, int limit, std::size_t first, std::size_t last, qint64 steps) {
        // Dividing the limit gives the same answer as multiplying the steps, without overflow.
        // With 2000 ms and steps of 300 ms, 6 steps pass (1800 ms) and 7 do not (2100 ms); a time
        // equal to the limit passes.
        if (steps >= 0 && steps <= limit / stepDuration_)
            return;
        const qint64 max = std::numeric_limits<qint64>::max();
        // A product too large for 64 bits is shown as the largest number instead of overflowing.
        const QString duration =
            steps < 0 ? QStringLiteral("sans fin")
                      : QStringLiteral("%1 ms").arg(
                            steps > max / stepDuration_ ? max : steps * stepDuration_);
        add(SequenceFault::Kind::TooLongOn, int(first), int(last), BoardProfile::bitOf(channel),
            QStringLiteral("Voie %1 reste allumée %2, plus que sa durée maximale de %3 ms")
                .arg(channel)
                .arg(duration)
                .arg(limit));
    }

    const std::vector<OutputValue>& steps_;
    const BoardProfile& profile_;
    const int stepDuration_;
    const int passes_;
    // True for several passes and for 0, which stands for a run without end.
    const bool joined_;
    std::vector<SequenceFault> faults_;
};

} // namespace

QString SequenceFault::text() const {
    return QStringLiteral("Pas %1 : %2").arg(step).arg(what);
}

std::vector<SequenceFault> checkSequence(const std::vector<OutputValue>& steps,
                                         const BoardProfile& profile, int stepDuration,
                                         int passes) {
    return Checker(steps, profile, stepDuration, passes).faults();
}

std::vector<SequenceFault> checkSequence(const std::vector<StepTable::Step>& steps,
                                         const BoardProfile& profile, int stepDuration,
                                         int passes) {
    // One value is made per step, in the same order, so the step numbers in the faults are those
    // of the table.
    std::vector<OutputValue> values;
    values.reserve(steps.size());
    for (const StepTable::Step& step : steps)
        values.push_back(valueOfStep(step));
    return checkSequence(values, profile, stepDuration, passes);
}
