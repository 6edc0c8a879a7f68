// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/StepLength.h"

#include "core/MillisecondsText.h"
#include "link/LineOptions.h"
#include "link/LineTiming.h"

#include <cmath>

// Compares the step with the time one exchange takes on the line and returns the message to show
// when the step is shorter; a step exactly as long is accepted, with no message.
std::optional<QString> stepTooShort(const PortSettings& line, int stepMs) {
    const double exchange = exchangeMilliseconds(line);
    if (stepMs >= exchange)
        return std::nullopt;
    // The minimum is rounded up to whole milliseconds: an exchange of 20.2 ms asks for 21.
    return QStringLiteral("--step %1 est trop court : une trame et sa réponse prennent %2 ms "
                          "sur la ligne à %3 ; le pas doit durer au moins %4 ms")
        .arg(stepMs)
        .arg(millisecondsNumber(Milliseconds(exchange), 3, TrailingZeros::Kept),
             lineSettingsText(line))
        .arg(int(std::ceil(exchange)));
}
