// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoakRun.h"

#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "StepValues.h"
#include "VirtualBoard.h"
#include "link/BoardLink.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A step pattern that changes several channels between neighbours and covers all ten.
int stepValue(int step) {
    return (step * 0x2B5) & 0x3FF;
}

} // namespace

SoakRun::SoakRun(FormUnderTest& form, VirtualBoard& board, BoxCatcher& boxes)
    : form_(form), board_(board), boxes_(boxes) {}

bool SoakRun::fail(const QString& what) {
    failure_ = QStringLiteral("frame %1: %2").arg(frames_ + 1).arg(what);
    return false;
}

// The press has been made; waits for its answer without polling, as the program would.
bool SoakRun::sendAndCheck(const QByteArray& expected) {
    bool late = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&late] { late = true; });
    guard.start(2000);
    while (form_.BoardLink1->pendingAnswers() != 0 && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (late)
        return fail(QStringLiteral("no answer taken"));
    if (!boxes_.boxes().isEmpty())
        return fail(QStringLiteral("box \"%1\"").arg(boxes_.boxes().first().text));
    const QList<QByteArray> frames = board_.frames();
    if (frames.size() != 1 || frames.first() != expected)
        return fail(QStringLiteral("the board read %1 instead of %2")
                        .arg(QString::fromLatin1(frames.join(' ').toHex(' ')),
                             QString::fromLatin1(expected.toHex(' '))));
    board_.clearFrames();
    ++frames_;
    return true;
}

bool SoakRun::immediate(int count) {
    int sent = 0;
    if (form_.optionItemIndex() != 0) {
        // Choosing the mode sends the outputs as they stand: the first frame of the run.
        const QByteArray current = frameOf(form_.EditNewValeurHex->text().toInt(nullptr, 16));
        form_.setOptionItemIndex(0);
        if (!sendAndCheck(current))
            return false;
        ++sent;
    }
    for (int i = sent; i < count; ++i) {
        const bool allOnes = form_.Labelv1->text() == QLatin1String("0");
        form_.Buttontoggle->click();
        if (!sendAndCheck(frameOf(allOnes ? 0x3FF : 0)))
            return false;
    }
    return true;
}

bool SoakRun::stepByStep(int count, int steps) {
    QList<int> values;
    for (int step = 1; step <= steps; ++step)
        values << stepValue(step);
    setStepValues(form_, values);
    for (int i = 0; i < count; ++i) {
        const int step = nextStep_;
        form_.Buttonpasapas->click();
        if (!sendAndCheck(frameOf(stepValue(step))))
            return false;
        nextStep_ = step + 1;
        if (step == steps) {
            form_.ButtonStop->click();
            nextStep_ = 1;
        }
    }
    return true;
}

namespace {

// A line of /proc/self/status in KiB ("VmHWM:", "VmRSS:"), or 0. Both figures from there are
// counted alike, so the current size never reads above the peak.
long statusKiB(const char* field) {
    long kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, field, length) == 0) {
                kib = std::strtol(line + length, nullptr, 10);
                break;
            }
        }
        std::fclose(status);
    }
    return kib;
}

} // namespace

long peakMemoryKiB() {
    return statusKiB("VmHWM:");
}

long currentMemoryKiB() {
    return statusKiB("VmRSS:");
}
