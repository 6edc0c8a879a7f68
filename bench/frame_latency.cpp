// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Time from the start of SendOutputs to both bytes of its frame read at the virtual board, over
// frames that the board answers. That figure includes the pseudo-terminal's transfer and the
// board thread's wake-up; the program's own share is the time spent inside SendOutputs (the
// frame built, handed to the system and its write waited for). Also the full round trip (until
// ComPort1RxChar has taken the answer).
// Taken without a profile, then with the example bench's profile loaded.
// Usage: bench_frame_latency [frames]     (1000 each, by default)
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "TableRow.h"
#include "VirtualBoard.h"
#include "core/BoardProfile.h"
#include "core/OutputModel.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using Clock = VirtualBoard::Clock;

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

struct Figures {
    double median, p99, slowest;
};

Figures printFigures(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double fraction) {
        return samples[std::min(samples.size() - 1,
                                std::size_t(fraction * double(samples.size())))];
    };
    const Figures figures{at(0.5), at(0.99), samples.back()};
    std::printf("%-44s median %7.1f us   p99 %7.1f us   max %7.1f us\n", what, figures.median,
                figures.p99, figures.slowest);
    return figures;
}

// The example bench's profile: two motor relays interlocked, a heater limited to 2 s. The
// frames below keep to it (Voie 2 never on, the heater on for a few frames at most), so that each
// is one frame, as without a profile.
const QByteArray exampleProfile = "[voies]\n1=Moteur avant\n2=Moteur arrière\n3=Chauffage\n"
                                  "[groupes]\nmoteur=1,2\n"
                                  "[securite]\ntemps_mort=50\nduree_max_3=2000\n";

struct Run {
    Figures atBoard, inside;
};

// `frames` frames through a window opened on `board`.
std::optional<Run> measure(VirtualBoard& board, int frames, OutputValue mask) {
    FormUnderTest form;
    form.ComPort1->settings().port = board.portPath();
    BoxCatcher catcher;
    form.Button1->click();
    if (!form.ComPort1->Connected()) {
        std::fprintf(stderr, "the port did not open\n");
        return std::nullopt;
    }
    // The board's state is unknown once the port opens: with a profile, the first frame counts
    // as the interlocked outputs going off, and the dead time holds the next that turns one on.
    form.Outputs1->setValue(0);
    form.SendOutputs();
    QTest::qWait(100);
    const int first = board.frameCount();

    std::vector<double> toBoard, inSendOutputs, roundTrip;
    for (int frame = 0; frame < frames; ++frame) {
        form.Outputs1->setValue(OutputValue(frame & mask));
        const auto start = Clock::now();
        form.SendOutputs();
        const auto returned = Clock::now();

        // A timer of this pass, gone with it: a time-out left running would fire in a later
        // pass, into a variable that no longer exists.
        bool late = false;
        QTimer answerTimeOut;
        answerTimeOut.setSingleShot(true);
        QObject::connect(&answerTimeOut, &QTimer::timeout, [&late] { late = true; });
        answerTimeOut.start(2000);
        while (form.BoardLink1->pendingAnswers() != 0 && !late) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (late) {
            std::fprintf(stderr, "no answer to frame %d\n", frame + 1);
            return std::nullopt;
        }
        const auto answered = Clock::now();
        toBoard.push_back(microseconds(board.frameTime(first + frame) - start));
        inSendOutputs.push_back(microseconds(returned - start));
        roundTrip.push_back(microseconds(answered - start));
    }

    std::printf("%d frames answered, %lld boxes\n", frames, (long long)catcher.boxes().size());
    Run run;
    run.atBoard = printFigures("SendOutputs start -> both bytes at the board", toBoard);
    run.inside = printFigures("time inside SendOutputs", inSendOutputs);
    printFigures("round trip to ComPort1RxChar done", roundTrip);
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    // The profile's place, of this benchmark alone: none at first, then the example's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    VirtualBoard board;
    std::printf("without a profile\n");
    const std::optional<Run> plain = measure(board, frames, MaxOutputValue);
    if (!plain)
        return 1;

    QDir().mkpath(QFileInfo(defaultBoardProfilePath()).path());
    QFile file(defaultBoardProfilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(exampleProfile) != exampleProfile.size()) {
        std::fprintf(stderr, "the profile could not be written\n");
        return 1;
    }
    file.close();
    std::printf("with the example profile\n");
    const std::optional<Run> guarded = measure(board, frames, MaxOutputValue & ~0x002);
    if (!guarded)
        return 1;

    tableRow("Frame to the board: SendOutputs start to both bytes read there",
             "for reference: includes the terminal and the board's wake-up",
             "median %.0f us, p99 %.0f us over %d frames", plain->atBoard.median,
             plain->atBoard.p99, frames);
    tableRow("Frame, the program's own share: time inside SendOutputs", "under 0.1 ms",
             "median %.0f us, p99 %.0f us over %d frames", plain->inside.median, plain->inside.p99,
             frames);
    tableRow("Frame, the program's own share with the example profile loaded", "under 0.1 ms",
             "median %.0f us, p99 %.0f us over %d frames", guarded->inside.median,
             guarded->inside.p99, frames);
    return 0;
}
