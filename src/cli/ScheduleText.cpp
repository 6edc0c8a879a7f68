// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/ScheduleText.h"

#include "core/CountText.h"

#include <QStringList>

#include <algorithm>

using namespace std::chrono;

QString durationText(milliseconds duration) {
    const qint64 total = duration.count();
    const qint64 hours = total / 3'600'000;
    const qint64 minutes = total / 60'000 % 60;
    const qint64 ms = total % 60'000;
    // Seconds with their decimals, the trailing zeros dropped: "5", "5,5", "5,25".
    QString seconds = QString::number(ms / 1000);
    if (ms % 1000 != 0) {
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
QString clockText(qint64 seconds) {
    const qint64 total = std::max<qint64>(seconds, 0);
    const QString minSec = QStringLiteral("%1:%2")
                               .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(total % 60, 2, 10, QLatin1Char('0'));
    return total >= 3600 ? QStringLiteral("%1:%2").arg(total / 3600).arg(minSec) : minSec;
}

// Wide enough for the longest play the options allow (2^31 passes of 1024 steps of 2^31 ms).
__extension__ using Wide = __int128;

// The time left, in whole seconds rounded up: it reads 00:00 only at the very end, and with
// the elapsed time (rounded down) it adds up to the whole play.
qint64 secondsLeft(const StepSchedule& schedule, StepSchedule::Duration elapsed) {
    const Wide whole = Wide(schedule.step().count()) * schedule.frameCount();
    const Wide left = std::max<Wide>(whole - elapsed.count(), 0);
    constexpr Wide NsPerSecond = 1'000'000'000;
    return qint64((left + NsPerSecond - 1) / NsPerSecond);
}

} // namespace

QString progressText(const StepSchedule& schedule, qint64 frame, StepSchedule::Duration elapsed,
                     int width) {
    QString step =
        schedule.firstStep() == 1
            ? QStringLiteral("pas %1/%2").arg(schedule.stepOf(frame)).arg(schedule.lastStep())
            : QStringLiteral("pas %1 (%2 à %3)")
                  .arg(schedule.stepOf(frame))
                  .arg(schedule.firstStep())
                  .arg(schedule.lastStep());
    const QString pass =
        schedule.endless()
            ? QStringLiteral("passage %1 (en boucle)").arg(schedule.passOf(frame))
            : QStringLiteral("passage %1/%2").arg(schedule.passOf(frame)).arg(schedule.passes());
    const QString spent =
        QStringLiteral("écoulé %1").arg(clockText(duration_cast<seconds>(elapsed).count()));
    QStringList parts{step, pass, spent};
    if (!schedule.endless())
        parts << QStringLiteral("reste %1").arg(clockText(secondsLeft(schedule, elapsed)));
    QString text = parts.join(QStringLiteral(", "));
    if (width <= 0 || text.size() < width)
        return text;
    // The elapsed time goes first, then the line is cut.
    parts.removeOne(spent);
    return cutToWidth(parts.join(QStringLiteral(", ")), width);
}

QString totalsText(const StepSchedule& schedule, qint64 frames, StepSchedule::Duration elapsed,
                   int width) {
    // The time first: on a narrow terminal the counts go, the end stays said.
    QString text = QStringLiteral("terminé en ") +
                   durationText(duration_cast<milliseconds>(elapsed)) + QStringLiteral(", ") +
                   countText(frames, QStringLiteral("trame"), QStringLiteral("trames"));
    if (!schedule.endless() && schedule.passes() > 1)
        text += QStringLiteral(", ") +
                countText(schedule.passes(), QStringLiteral("passage"), QStringLiteral("passages"));
    return cutToWidth(text, width);
}

QString cutToWidth(const QString& text, int width) {
    if (width <= 0 || text.size() < width)
        return text;
    const QString head = text.left(width - 1);
    // After a whole part where there is one, else after a whole word: a number is never cut.
    if (text.mid(width - 1).startsWith(QStringLiteral(", ")))
        return head;
    if (const auto part = head.lastIndexOf(QStringLiteral(", ")); part > 0)
        return head.left(part);
    if (text.at(width - 1) == u' ')
        return head;
    if (const auto word = head.lastIndexOf(u' '); word > 0)
        return head.left(word);
    return head;
}
