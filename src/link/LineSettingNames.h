// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/PortSettings.h"

#include <array>
#include <cstddef>

// The names the line settings are chosen by, as the setup dialog shows them; ondavel-cli takes
// them in lower case. Listed in the order of their values; a front end may offer them in an
// order of its own.
template <typename T> struct NamedSetting {
    const char* name;
    T value;
};

inline constexpr std::array<NamedSetting<int>, 4> DataBitsNames{{
    {"5", 5},
    {"6", 6},
    {"7", 7},
    {"8", 8},
}};
inline constexpr std::array<NamedSetting<StopBits>, 3> StopBitsNames{{
    {"1", StopBits::One},
    {"1.5", StopBits::OneAndHalf},
    {"2", StopBits::Two},
}};
inline constexpr std::array<NamedSetting<Parity>, 5> ParityNames{{
    {"None", Parity::None},
    {"Odd", Parity::Odd},
    {"Even", Parity::Even},
    {"Mark", Parity::Mark},
    {"Space", Parity::Space},
}};
inline constexpr std::array<NamedSetting<FlowControl>, 3> FlowControlNames{{
    {"None", FlowControl::None},
    {"Hardware", FlowControl::Hardware},
    {"Software", FlowControl::Software},
}};

// The name of a value; every value has one.
template <typename T, std::size_t N>
constexpr const char* settingName(const std::array<NamedSetting<T>, N>& names, T value) {
    for (const auto& named : names) {
        if (named.value == value) {
            return named.name;
        }
    }
    return names.front().name;
}
