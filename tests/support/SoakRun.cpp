#include "SoakRun.h"

#include "BoxCatcher.h"
#include "StepValues.h"
#include "VirtualBoard.h"
#include "core/OutputFrame.h"
#include "link/BoardLink.h"
#include "ui/TForm1.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The value the outputs show, as the frame carries it.
QByteArray frameOf(int value) {
    const auto bytes = outputFrameOf(OutputValue(value));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A step pattern that changes several channels between neighbours and covers all ten.
int stepValue(int step) {
    return (step * 0x2B5) & 0x3FF;
}

} // namespace

SoakRun::SoakRun(TForm1& form, VirtualBoard& board, BoxCatcher& boxes)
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
        const int step = form_.CurrentStep;
        form_.Buttonpasapas->click();
        if (!sendAndCheck(frameOf(stepValue(step))))
            return false;
        if (step == steps)
            form_.ButtonStop->click();
    }
    return true;
}

long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long currentMemoryKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
