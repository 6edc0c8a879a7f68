// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The output guard's plans, carried out on a clock of the target's own, against a short
// statement of the rules and a model of the board of its own:
// - an exact value is refused when it has two outputs of a group on; a manual command when it
//   has two outputs of a group on and does not turn on exactly one of them (the last command);
// - otherwise the plan ends with the value (for a manual command, the newcomer alone of its
//   group), in one or two frames, the first one no more than the last;
// - no frame has two outputs of a group on, and an output of a group goes on only when every
//   other output of its group went off (or may have) at least the dead time before;
// - turned off when told, no output stays on longer than its maximum.
// Input: the groups (two bits per channel), the dead time, the maxima, then operations of four
// bytes (what, value, the time that passes before it).
#include "FuzzInput.h"
#include "core/OutputGuard.h"

#include <array>
#include <bit>
#include <optional>

namespace {

constexpr int Channels = BoardProfile::ChannelCount;
using Ms = std::chrono::milliseconds;

int countOf(OutputValue value) {
    return std::popcount(unsigned(value));
}

struct Model {
    bool known = false;
    OutputValue last = 0;
    std::array<std::optional<qint64>, Channels> lastOff;
    std::array<std::optional<qint64>, Channels> onSince;
};

class Run {
public:
    explicit Run(const BoardProfile& profile)
        : profile_(profile),
          guard_(profile, [this] { return OutputGuard::Clock::time_point(Ms(now_)); }) {}

    // Carries out what falls due until `ms` later, as a writer of frames does.
    void advance(qint64 ms) {
        const qint64 target = now_ + ms;
        while (const auto due = guard_.nextFrame()) {
            const qint64 at = std::chrono::duration_cast<Ms>(due->at.time_since_epoch()).count();
            if (at > target)
                break;
            now_ = std::max(now_, at);
            checkOnTimes();
            if (due->reason == OutputGuard::DueFrame::Reason::MaxOnTime) {
                FuzzInput::expect(due->channels != 0 && model_.known,
                                  "a turn-off turns something off");
                FuzzInput::expect(due->value == (model_.last & ~due->channels), "turn-off value");
            }
            send(due->value, due->reason == OutputGuard::DueFrame::Reason::Command);
            guard_.frameSent(*due);
        }
        now_ = target;
        checkOnTimes();
    }

    void command(OutputValue commanded, bool manual) {
        const FramePlan plan = guard_.plan(commanded, manual ? OutputGuard::Command::Manual
                                                             : OutputGuard::Command::Exact);
        const OutputValue surelyOn = model_.known ? model_.last : 0;
        bool refused = false;
        OutputValue resolved = commanded;
        for (const BoardProfile::Group& group : profile_.groups) {
            const OutputValue on = commanded & group.channels;
            if (countOf(on) < 2)
                continue;
            const OutputValue newcomers = on & ~surelyOn;
            if (manual && countOf(newcomers) == 1)
                resolved &= ~(group.channels & ~newcomers);
            else
                refused = true;
        }
        FuzzInput::expect(plan.refused() == refused, "refused or not");
        if (refused) {
            FuzzInput::expect(plan.frames.empty(), "nothing sent when refused");
            return;
        }
        FuzzInput::expect(!plan.frames.empty() && plan.frames.size() <= 2, "one or two frames");
        FuzzInput::expect(plan.frames.back().value == resolved, "the value last");
        if (plan.frames.size() == 2)
            FuzzInput::expect((plan.frames.front().value & ~resolved) == 0,
                              "the first frame no more than the last");
        for (const PlannedFrame& frame : plan.frames)
            FuzzInput::expect(frame.delayBefore.count() >= 0, "no negative delay");
        guard_.follow(plan);
        advance(0);
    }

    void raw(OutputValue value) {
        send(value, false);
        guard_.frameSent(value);
    }

    void forget() {
        guard_.forgetBoard();
        model_.known = false;
        model_.onSince.fill(std::nullopt);
    }

private:
    void send(OutputValue value, bool checked) {
        const OutputValue before = model_.last;
        const bool known = model_.known;
        for (int c = 0; c < Channels; ++c) {
            const OutputValue bit = OutputValue(1u << c);
            const bool mayHaveBeenOn = !known || (before & bit);
            if (value & bit) {
                if (!known || !(before & bit))
                    model_.onSince[std::size_t(c)] = now_;
            } else {
                model_.onSince[std::size_t(c)].reset();
                if (mayHaveBeenOn)
                    model_.lastOff[std::size_t(c)] = now_;
            }
        }
        if (checked) {
            for (const BoardProfile::Group& group : profile_.groups) {
                FuzzInput::expect(countOf(value & group.channels) <= 1, "one output of a group");
                const OutputValue comingOn = value & group.channels & (known ? ~before : 0x3FF);
                if (!comingOn)
                    continue;
                for (int d = 0; d < Channels; ++d) {
                    const OutputValue mate = OutputValue(1u << d);
                    if (!(group.channels & mate) || (comingOn & mate))
                        continue;
                    const auto off = model_.lastOff[std::size_t(d)];
                    FuzzInput::expect(!off || now_ - *off >= profile_.deadTime, "dead time");
                }
            }
        }
        model_.known = true;
        model_.last = value;
    }

    void checkOnTimes() const {
        if (!model_.known)
            return;
        for (int c = 0; c < Channels; ++c) {
            const auto limit = profile_.maxOnTime[std::size_t(c)];
            const auto since = model_.onSince[std::size_t(c)];
            if (limit && since && (model_.last & (1u << c)))
                FuzzInput::expect(now_ - *since <= *limit, "maximum on-time");
        }
    }

    BoardProfile profile_;
    qint64 now_ = 1'000'000;
    OutputGuard guard_;
    Model model_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Header = 5 + Channels;
    if (size < Header)
        return 0;
    BoardProfile profile = FuzzInput::profileGroups(data);
    const int limited = data[4] | (data[2] >> 4) << 8;
    for (int c = 0; c < Channels; ++c)
        if (limited & (1 << c))
            profile.maxOnTime[std::size_t(c)] = (data[5 + c] + 1) * 4;

    Run run(profile);
    for (std::size_t i = Header; i + 4 <= size; i += 4) {
        const OutputValue value = OutputValue(((data[i] >> 2) & 3) << 8 | data[i + 1]);
        run.advance(data[i + 2] | data[i + 3] << 8);
        switch (data[i] & 3) {
        case 0:
            run.command(value, false);
            break;
        case 1:
            run.command(value, true);
            break;
        case 2:
            run.raw(value);
            break;
        default:
            run.forget();
            break;
        }
    }
    return 0;
}
