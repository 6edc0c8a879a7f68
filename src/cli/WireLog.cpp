// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/WireLog.h"

#include "cli/Console.h"
#include "cli/ProgressLine.h"
#include "core/MillisecondsText.h"

WireLog::WireLog(BoardSession& session, Clock::time_point origin, Frames frames)
    : session_(session), origin_(origin), frames_(frames) {
    connect(&session, &BoardSession::frameSent, this,
            [this](OutputValue, Clock::time_point at, quint64 id) { frameSent(at, id); });
    connect(&session, &BoardSession::answerTaken, this, &WireLog::answerTaken);
}

void WireLog::frameSent(Clock::time_point at, quint64 id) {
    if (id != lastId_)
        lastHold_ = {};
    lastId_ = id;
    const BoardSession::Duration hold = session_.plannedHold();
    // A frame the plan held back after the one before: the wait is said as it was, from that
    // frame's answer to this frame's going out.
    if (hold > lastHold_ && lastAnswer_)
        say(QStringLiteral("%1 : attente de %2 (temps mort du groupe)")
                .arg(millisecondsText(*lastAnswer_ - origin_, 3, TrailingZeros::Kept),
                     millisecondsText(at - *lastAnswer_, 3, TrailingZeros::Kept)));
    lastHold_ = hold;
    lastAnswer_.reset();
    sentAt_ = at;
}

void WireLog::answerTaken(OutputValue value, Clock::time_point at, Clock::duration delay) {
    lastAnswer_ = at;
    // The last frame of its command is said by the step's own line.
    if (frames_ == Frames::Held && !session_.guarded().following())
        return;
    say(QStringLiteral("%1 : valeur %2 envoyée, réponse « U » en %3")
            .arg(millisecondsText(sentAt_ - origin_, 3, TrailingZeros::Kept),
                 outputValueText(value), millisecondsText(delay, 3, TrailingZeros::Kept)));
}

void WireLog::say(const QString& line) {
    if (written_)
        written_ = printErrorRaw(line + u'\n');
}
