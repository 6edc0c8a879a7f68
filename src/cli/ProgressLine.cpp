// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/ProgressLine.h"

#include "cli/Console.h"
#include "core/MillisecondsText.h"

// Shows how far a play has got on standard error. In verbose mode sent() writes a full line for
// each frame; on a terminal sent() and tick() redraw one line through show(), sharing the time of
// the last redraw so that neither follows the other too closely; finish() then closes that line.
// The schedule is kept by reference and must outlive this object.
ProgressLine::ProgressLine(const StepSchedule& schedule, bool verbose)
    : schedule_(schedule), verbose_(verbose), inPlace_(!verbose && stderrIsTerminal()) {}

bool ProgressLine::sent(qint64 frame, OutputValue value, Duration sinceStart, Duration elapsed,
                        Duration answerDelay) {
    framesSent_ = frame + 1;
    // Set once, back-dated by the time already elapsed: finish() is given no time and measures
    // from here.
    if (!start_)
        start_ = std::chrono::steady_clock::now() - elapsed;
    if (verbose_) {
        return printErrorRaw(QStringLiteral("%1 : %2 : valeur %3, réponse en %4\n")
                                 .arg(millisecondsText(sinceStart, 3, TrailingZeros::Kept),
                                      progressText(schedule_, frame, elapsed),
                                      outputValueText(value),
                                      millisecondsText(answerDelay, 3, TrailingZeros::Kept)));
    }
    const bool last = frame + 1 == schedule_.frameCount();
    // With a frame every 20 ms, the line drawn at 0 is next drawn at 100; the first and last
    // frames are shown whatever the gap.
    if (!inPlace_ || (shown_ && !last && elapsed - lastShown_ < Fastest))
        return true;
    return show(frame, elapsed);
}

std::optional<ProgressLine::Duration> ProgressLine::nextTick() const {
    if (!inPlace_)
        return std::nullopt;
    return lastShown_ + Refresh;
}

bool ProgressLine::tick(qint64 lastFrame, Duration elapsed) {
    if (!inPlace_ || elapsed < lastShown_ + Refresh)
        return true;
    return show(lastFrame, elapsed);
}

bool ProgressLine::show(qint64 frame, Duration elapsed) {
    lastShown_ = elapsed;
    // Carriage return goes back over the old line, and the escape sequence erases what a longer
    // one would leave at its end.
    shown_ = true;
    // The width is read each time: a terminal resized during the play is followed.
    return printErrorRaw(u'\r' + progressText(schedule_, frame, elapsed, errorTerminalWidth()) +
                         QStringLiteral("\x1b[K"));
}

bool ProgressLine::finish() {
    if (!shown_)
        return true;
    // Cleared so that a second call writes nothing.
    shown_ = false;
    if (start_ && framesSent_ == schedule_.frameCount()) {
        const Duration elapsed = std::chrono::steady_clock::now() - *start_;
        return printErrorRaw(u'\r' +
                             totalsText(schedule_, framesSent_, elapsed, errorTerminalWidth()) +
                             QStringLiteral("\x1b[K\n"));
    }
    return printErrorRaw(QStringLiteral("\n"));
}
