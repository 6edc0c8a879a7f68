// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/StepSchedule.h"

#include <algorithm>

using namespace std::chrono;

// Works out how many frames a play has and words durations and progress in French. The frame
// numbering comes from the schedule's inline methods; progressText combines it with the time
// elapsed. Text for reading keeps milliseconds, while the running clock is cut to whole seconds.
StepSchedule::StepSchedule(int firstStep, int lastStep, int passes, milliseconds step)
    : firstStep_(firstStep), lastStep_(lastStep), passes_(passes), step_(step) {}

// One factor is widened before the product, so that many passes of a long file do not overflow
// int.
qint64 StepSchedule::frameCount() const {
    return endless() ? -1 : qint64(stepsPerPass()) * passes_;
}

QString durationText(milliseconds duration) {
    // 3,725,500 ms gives 1 hour, 62 % 60 = 2 minutes and 5,500 ms left, read as "1 h 02 min 05,5
    // s".
    const qint64 total = duration.count();
    const qint64 hours = total / 3'600'000;
    const qint64 minutes = total / 60'000 % 60;
    const qint64 ms = total % 60'000;
    // Seconds with their decimals, the trailing zeros dropped: "5", "5,5", "5,25".
    QString seconds = QString::number(ms / 1000);
    if (ms % 1000 != 0) {
        // Padded to three digits first: 5 ms must become "005", not "5", which would read as half
        // a second.
        QString fraction = QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        seconds += u',' + fraction;
    }
    if (total < 60'000)
        return seconds + QStringLiteral(" s");
    if (ms < 10'000)
        seconds.prepend(u'0');
    if (hours == 0)
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds);
    return QStringLiteral("%1 h %2 min %3 s")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds);
}

namespace {

// "01:05", "1:02:05": whole seconds, for a line that changes many times a second.
QString clockText(StepSchedule::Duration duration) {
    // A late frame can make the time left negative; it is shown as 00:00.
    const qint64 total = std::max<qint64>(duration_cast<seconds>(duration).count(), 0);
    const QString minSec = QStringLiteral("%1:%2")
                               .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(total % 60, 2, 10, QLatin1Char('0'));
    return total >= 3600 ? QStringLiteral("%1:%2").arg(total / 3600).arg(minSec) : minSec;
}

} // namespace

QString progressText(const StepSchedule& schedule, qint64 frame, StepSchedule::Duration elapsed) {
    QString text = QStringLiteral("pas %1/%2, passage %3")
                       .arg(schedule.placeOf(frame))
                       .arg(schedule.stepsPerPass())
                       .arg(schedule.passOf(frame));
    // An endless play has a frameCount() of -1, from which no time left can be computed, so it
    // returns first.
    if (schedule.endless())
        return text + QStringLiteral(" (en boucle), écoulé %1").arg(clockText(elapsed));
    const auto left = schedule.dueOf(schedule.frameCount()) - elapsed;
    return text + QStringLiteral("/%1, écoulé %2, reste %3")
                      .arg(schedule.passes())
                      .arg(clockText(elapsed), clockText(left));
}
