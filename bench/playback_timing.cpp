// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Continuous play of 200 steps at 100 ms against the virtual board: how far apart the frames
// arrive at the board, against the step duration.
#include "FormUnderTest.h"
#include "StepValues.h"
#include "TableRow.h"
#include "VirtualBoard.h"
#include "link/ComPort.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Steps = 200;
constexpr int DurationMs = 100;

using Milliseconds = std::chrono::duration<double, std::milli>;
using Clock = VirtualBoard::Clock;

// Every step differs from the one before, so that each is a change of the outputs.
void fillSteps(FormUnderTest& form) {
    QList<int> values;
    for (int row = 1; row <= Steps; ++row)
        values << ((row * 0x155) & 0x3FF);
    setStepValues(form, values);
}

// Closes each message box as soon as it is shown, and ends the run.
class EndBoxCloser : public QObject {
public:
    explicit EndBoxCloser(QEventLoop& loop) : loop_(loop) {}
    const QStringList& texts() const { return texts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            texts_ << box->text();
            QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
            loop_.quit();
        }
        return false;
    }

private:
    QEventLoop& loop_;
    QStringList texts_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The intervals between successive frames against the step duration, and the drift of the whole.
struct Spread {
    double medianError, worstError, drift;
};

Spread printSpread(const char* where, const std::vector<Clock::time_point>& times,
                   Clock::time_point start) {
    std::vector<double> errors; // interval minus the step duration
    for (std::size_t i = 1; i < times.size(); ++i)
        errors.push_back(Milliseconds(times[i] - times[i - 1]).count() - DurationMs);
    std::vector<double> sizes(errors.size());
    std::transform(errors.begin(), errors.end(), sizes.begin(),
                   [](double e) { return std::abs(e); });
    const double span = Milliseconds(times.back() - times.front()).count();

    std::printf("  %s:\n", where);
    std::printf("    median error      %7.3f ms (signed %+.3f)\n", median(sizes), median(errors));
    std::printf("    worst error       %7.3f ms (%+.3f .. %+.3f)\n",
                *std::max_element(sizes.begin(), sizes.end()),
                *std::min_element(errors.begin(), errors.end()),
                *std::max_element(errors.begin(), errors.end()));
    // Not a fault of the timer: the window's step timer is started again from "now" in each
    // tick, after the step is copied and before it is sent, so every interval is the duration
    // plus that tick's own work, and the run falls behind by their sum.
    std::printf("    total drift       %+7.3f ms over %d intervals (each tick restarts the timer "
                "from now)\n",
                span - double(errors.size()) * DurationMs, int(errors.size()));
    std::printf("    click to step 1   %+7.3f ms past the duration\n",
                Milliseconds(times.front() - start).count() - DurationMs);
    return {median(sizes), *std::max_element(sizes.begin(), sizes.end()),
            span - double(errors.size()) * DurationMs};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    VirtualBoard board;
    FormUnderTest form;
    form.show();
    form.ComPort1->settings().port = board.portPath();
    form.Button1->click();
    if (!form.ComPort1->Connected()) {
        std::fprintf(stderr, "the virtual board's port did not open\n");
        return 1;
    }
    fillSteps(form);
    form.EditPas->setText(QString::number(DurationMs));
    form.ButtonValidationDuree->click();

    // A plain event loop, as the program runs. The test helpers would distort the figures: those
    // that wait for a condition sleep between their looks, and the box catcher polls every 2 ms.
    QEventLoop loop;
    EndBoxCloser closer(loop);
    app.installEventFilter(&closer);
    QTimer::singleShot(Steps * DurationMs * 2, &loop, &QEventLoop::quit);
    // The field of the value sent is set just before each frame is written.
    std::vector<Clock::time_point> written;
    QObject::connect(form.EditValeurHex, &QLineEdit::textChanged,
                     [&] { written.push_back(Clock::now()); });
    const Clock::time_point start = Clock::now();
    form.ButtonLecture->click();
    loop.exec();
    if (closer.texts() != QStringList{QStringLiteral("Fin de séquence !")} ||
        board.frameCount() != Steps || written.size() != std::size_t(Steps)) {
        std::fprintf(stderr, "playback did not end as expected: %d frames, boxes: %s\n",
                     board.frameCount(), qPrintable(closer.texts().join(" / ")));
        return 1;
    }

    std::printf("playback timing: %d steps at %d ms\n", Steps, DurationMs);
    std::vector<Clock::time_point> read;
    for (int i = 0; i < Steps; ++i)
        read.push_back(board.frameTime(i));
    const Spread atBoard = printSpread("frames as the board reads them", read, start);
    // The program's own part: the board's reading adds its thread's wake-up on this machine.
    const Spread atWrite = printSpread("frames as the program starts writing them", written, start);
    tableRow("Playback intervals at 100 ms, 200 steps, at the board",
             "median error under 0.3 ms, worst under 2 ms",
             "median error %.2f ms, worst %.2f ms (as written: %.2f / %.2f ms), drift %+.0f ms",
             atBoard.medianError, atBoard.worstError, atWrite.medianError, atWrite.worstError,
             atBoard.drift);
    return 0;
}
