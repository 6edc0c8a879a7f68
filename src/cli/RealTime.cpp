// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/RealTime.h"

#include <QFile>

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace {

// Low: above every ordinary process, below the kernel's own real-time threads and any
// real-time program the user runs on purpose.
constexpr int FifoPriority = 1;
constexpr int NiceValue = -10;
constexpr int CapIpcLock = 14;

// Whether locking all future memory is allowed without limit: otherwise a later allocation
// beyond the limit would fail, which is worse than an unlocked page.
bool mayLockAllMemory() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY)
        return true;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            const qulonglong capabilities = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (capabilities >> CapIpcLock & 1) != 0;
        }
    }
    return false;
}

// Pages are locked as they are first used: locking every page of the libraries up front
// would delay the first frame by tens of milliseconds.
QString lockMemory() {
    if (mayLockAllMemory() && ::mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0)
        return QStringLiteral("mémoire verrouillée");
    if (::mlockall(MCL_CURRENT | MCL_ONFAULT) == 0)
        return QStringLiteral("mémoire présente verrouillée");
    return QStringLiteral("mémoire non verrouillée");
}

} // namespace

QString raiseScheduling() {
    QString granted;
    sched_param fifo{};
    fifo.sched_priority = FifoPriority;
    // Children (none today) would not inherit it.
    if (::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &fifo) == 0)
        granted = QStringLiteral("SCHED_FIFO priorité %1").arg(FifoPriority);
    else if (::setpriority(PRIO_PROCESS, 0, NiceValue) == 0)
        granted = QStringLiteral("nice %1").arg(NiceValue);
    else
        granted = QStringLiteral("ordinaire (priorité plus haute refusée)");
    return granted + QStringLiteral(", ") + lockMemory();
}
