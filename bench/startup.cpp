// Start-up cost: time from process start to the window shown, and peak memory, for Ondavel's
// window against an empty Qt Widgets window started the same way in the same run.
// Usage: bench_startup [runs]    (children are this same program with --child form|empty)
#include "TableRow.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum class Window { Empty, Label, Form };

int runChild(int argc, char* argv[], Window kind) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    std::unique_ptr<QWidget> window;
    if (kind == Window::Form)
        window = std::make_unique<TForm1>();
    else
        window = std::make_unique<QWidget>();
    // A window that shows any text pays for the font database; this one shows one label.
    if (kind == Window::Label)
        new QLabel(QStringLiteral("Ondavel"), window.get());
    window->resize(696, 610);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QApplication::processEvents();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("shown %ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

struct Sample {
    double milliseconds;
    double peakKiB;
};

Sample measure(const QString& self, const char* kind) {
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(self, {QStringLiteral("--child"), QString::fromLatin1(kind)});
    child.waitForReadyRead(30000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const QByteArray line = child.readLine().trimmed();
    child.waitForFinished(30000);
    return {ms, line.split(' ').value(1).toDouble()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv,
                        std::strcmp(argv[2], "form") == 0    ? Window::Form
                        : std::strcmp(argv[2], "label") == 0 ? Window::Label
                                                             : Window::Empty);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(3, std::atoi(argv[1])) : 21;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> formMs, emptyMs, labelMs, formKiB, emptyKiB, labelKiB;
    measure(self, "empty"); // warm the file cache
    for (int i = 0; i < runs; ++i) {
        const Sample empty = measure(self, "empty");
        const Sample label = measure(self, "label");
        const Sample form = measure(self, "form");
        labelMs.push_back(label.milliseconds);
        labelKiB.push_back(label.peakKiB);
        emptyMs.push_back(empty.milliseconds);
        formMs.push_back(form.milliseconds);
        emptyKiB.push_back(empty.peakKiB);
        formKiB.push_back(form.peakKiB);
    }
    const double fm = median(formMs), em = median(emptyMs);
    const double fk = median(formKiB), ek = median(emptyKiB);
    const double lm = median(labelMs), lk = median(labelKiB);
    std::printf("start-up to window shown (median of %d, platform %s)\n", runs,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default"
                                                     : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("  empty window : %7.1f ms   peak %7.0f KiB\n", em, ek);
    std::printf("  one label    : %7.1f ms   peak %7.0f KiB\n", lm, lk);
    std::printf("  Ondavel      : %7.1f ms   peak %7.0f KiB\n", fm, fk);
    std::printf("  Ondavel / empty window : %5.2f x time  %5.2f x memory\n", fm / em, fk / ek);
    std::printf("  Ondavel / one label    : %5.2f x time  %5.2f x memory\n", fm / lm, fk / lk);
    tableRow("Start-up to window shown, median", "within 1.3x of the empty window",
             "%.0f ms; %.2fx empty window (%.0f ms), %.2fx one label (%.0f ms)", fm, fm / em, em,
             fm / lm, lm);
    tableRow("Peak memory at start-up, median", "within 1.3x of the empty window",
             "%.1f MB; %.2fx empty window (%.1f MB), %.2fx one label (%.1f MB)", fk / 1024, fk / ek,
             ek / 1024, fk / lk, lk / 1024);
    return 0;
}
