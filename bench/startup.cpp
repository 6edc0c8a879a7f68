// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up cost of the real program: time from process start to its window's first frame, and
// peak resident memory, for the real `ondavel` (with its icon, style and translations) against
// two reference windows of the same size started the same way (startup_reference: an
// empty window, and one that shows a label). Runs alternate between the three; medians are given.
//
// How "shown" is seen without touching the program: each child is started with
// libstartup_probe.so preloaded, which notes the moment the first painted frame is handed to the
// window system (see bench/startup_probe.cpp) and writes it, with the CPU time used so far, down a
// pipe. The peak resident size is read from /proc 0.3 s later, then the child is killed.
//
// Under the offscreen platform always; under xcb on $DISPLAY if set, otherwise on an Xvfb of its
// own when Xvfb is installed. Under xcb the X server's own word is taken as well: the moment it
// maps the child's window (MapNotify on the root window), which comes before the first frame.
// Usage: bench_startup [runs]
#include "TableRow.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef STARTUP_BENCH_XCB
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto PeakDelay = 300ms;
constexpr int ChildTimeoutMs = 30000;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

std::string ownFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string exe(path, std::size_t(length));
    return exe.substr(0, exe.rfind('/'));
}

struct Program {
    const char* name;
    std::vector<std::string> argv;
};

// Sees top-level windows being mapped on an X server.
class MapWatcher {
public:
#ifdef STARTUP_BENCH_XCB
    explicit MapWatcher(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~MapWatcher() {
        if (connection_)
            xcb_disconnect(connection_);
    }
    bool watching() const {
        return connection_ != nullptr;
    }

    // Forgets what happened so far.
    void drain() {
        if (connection_)
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
                std::free(event);
    }

    // The moment the next top-level window is mapped; 0 if none is within the time-out.
    long long waitForMap(int timeoutMs) {
        if (!connection_)
            return 0;
        const long long deadline = monotonicNs() + timeoutMs * 1000000LL;
        pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped =
                    (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                std::free(event);
                if (mapped)
                    return monotonicNs();
            }
            const long long left = deadline - monotonicNs();
            if (left <= 0 || poll(&ready, 1, int(left / 1000000) + 1) <= 0)
                return 0;
        }
    }

private:
    xcb_connection_t* connection_;
#else
    explicit MapWatcher(const std::string& /*display*/) {}
    bool watching() const {
        return false;
    }
    void drain() {}
    long long waitForMap(int /*timeoutMs*/) {
        return 0;
    }
#endif
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;
};

struct Platform {
    std::string name;              // QT_QPA_PLATFORM
    std::string display;           // for xcb
    MapWatcher* watcher = nullptr; // for xcb
};

struct Sample {
    double wallMs;
    double mapMs; // 0 when not seen
    double cpuMs;
    double peakKiB;
};

// The child's environment: ours, with the platform, the display and the probe set.
std::vector<std::string> childEnvironment(const Platform& platform, const std::string& probe,
                                          int probeFd) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('='));
        if (name != "QT_QPA_PLATFORM" && name != "DISPLAY" && name != "LD_PRELOAD" &&
            name.rfind("STARTUP_PROBE", 0) != 0)
            env.push_back(variable);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform.name);
    if (!platform.display.empty())
        env.push_back("DISPLAY=" + platform.display);
    env.push_back("LD_PRELOAD=" + probe);
    env.push_back("STARTUP_PROBE_FD=" + std::to_string(probeFd));
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

double peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6);
    return 0;
}

std::optional<Sample> measure(const Program& program, const Platform& platform,
                              const std::string& probe) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env = childEnvironment(platform, probe, pipeFds[1]);
    std::vector<std::string> args = program.argv;
    std::vector<char*> envp = pointers(env), argv = pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    if (platform.watcher)
        platform.watcher->drain();
    pid_t pid = 0;
    const long long start = monotonicNs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return std::nullopt;
    }

    // The map comes before the first frame, whose line waits in the pipe meanwhile.
    const long long mappedNs = platform.watcher ? platform.watcher->waitForMap(ChildTimeoutMs) : 0;
    char line[128] = {};
    pollfd ready{pipeFds[0], POLLIN, 0};
    ssize_t length = 0;
    if (poll(&ready, 1, ChildTimeoutMs) == 1)
        length = read(pipeFds[0], line, sizeof line - 1);
    close(pipeFds[0]);
    long long frameNs = 0, cpuUs = 0, maxRssKiB = 0;
    const bool shown =
        length > 0 && std::sscanf(line, "%lld %lld %lld", &frameNs, &cpuUs, &maxRssKiB) == 3;
    if (shown)
        std::this_thread::sleep_until(
            std::chrono::steady_clock::time_point(std::chrono::nanoseconds(frameNs)) + PeakDelay);
    const double peak = peakResidentKiB(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "%s showed no frame under %s\n", program.name, platform.name.c_str());
        return std::nullopt;
    }
    return Sample{double(frameNs - start) / 1e6, mappedNs ? double(mappedNs - start) / 1e6 : 0,
                  double(cpuUs) / 1e3, peak};
}

// An X server of our own, when there is no display to use.
class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::vector<std::string> args{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                      "-screen",   "0",          "1024x768x24",
                                      "-nolisten", "tcp"};
        std::vector<char*> argv = pointers(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        pollfd ready{fds[0], POLLIN, 0};
        while (pid_ && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~OwnXServer() {
        if (pid_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double wallMs = 0, mapMs = 0, cpuMs = 0, peakKiB = 0;
};

void measurePlatform(const Platform& platform, const std::vector<Program>& programs,
                     const std::string& probe, int runs) {
    const std::size_t count = programs.size();
    std::vector<std::vector<Sample>> samples(count);
    for (const Program& program : programs)
        measure(program, platform, probe); // warms the file cache
    for (int run = 0; run < runs; ++run)
        for (std::size_t i = 0; i < count; ++i) {
            // Each round starts with another program, so that none always follows the same one.
            const std::size_t which = (i + std::size_t(run)) % count;
            if (const auto sample = measure(programs[which], platform, probe))
                samples[which].push_back(*sample);
        }
    std::vector<Figures> figures(count);
    std::printf("platform %s%s%s, medians of %d runs\n", platform.name.c_str(),
                platform.display.empty() ? "" : " on ", platform.display.c_str(), runs);
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<double> wall, map, cpu, peak;
        for (const Sample& s : samples[i]) {
            wall.push_back(s.wallMs);
            if (s.mapMs > 0)
                map.push_back(s.mapMs);
            cpu.push_back(s.cpuMs);
            peak.push_back(s.peakKiB);
        }
        figures[i] = {median(wall), median(map), median(cpu), median(peak)};
        std::printf("  %-13s %7.1f ms to first frame (CPU %6.1f ms)   peak %6.1f MiB  (%zu runs)",
                    programs[i].name, figures[i].wallMs, figures[i].cpuMs,
                    figures[i].peakKiB / 1024, samples[i].size());
        if (!map.empty())
            std::printf("   mapped by the X server at %.1f ms (%zu runs)", figures[i].mapMs,
                        map.size());
        std::printf("\n");
    }
    const Figures& empty = figures[0];
    const Figures& label = figures[1];
    const Figures& form = figures[2];
    for (const Figures* reference : {&label, &empty})
        std::printf("  ondavel / %-12s %5.2fx time  %5.2fx CPU  %5.2fx memory\n",
                    reference == &label ? "one label" : "empty window",
                    form.wallMs / reference->wallMs, form.cpuMs / reference->cpuMs,
                    form.peakKiB / reference->peakKiB);
    const std::string measure = "Start-up of ondavel to its first frame, " + platform.name;
    // The CPU time to the first frame is the steadier figure on a busy machine.
    tableRow(measure.c_str(), "within 1.3x the time and 1.1x the memory of the one-label window",
             "%.0f ms (CPU %.0f ms), %.1f MiB; %.2fx time, %.2fx CPU, %.2fx memory of one label "
             "(%.0f ms, CPU %.0f ms, %.1f MiB); %.2fx, %.2fx, %.2fx of the empty window",
             form.wallMs, form.cpuMs, form.peakKiB / 1024, form.wallMs / label.wallMs,
             form.cpuMs / label.cpuMs, form.peakKiB / label.peakKiB, label.wallMs, label.cpuMs,
             label.peakKiB / 1024, form.wallMs / empty.wallMs, form.cpuMs / empty.cpuMs,
             form.peakKiB / empty.peakKiB);
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc >= 2 ? std::max(3, std::atoi(argv[1])) : 11;
    const std::string folder = ownFolder();
    const std::string probe = folder + "/libstartup_probe.so";
    const std::string reference = folder + "/startup_reference";
    const std::vector<Program> programs{{"empty window", {reference, "empty"}},
                                        {"one label", {reference, "label"}},
                                        {"ondavel", {folder + "/ondavel"}}};
    std::printf("start-up: process start to the first frame handed to the window system, "
                "peak resident size %lld ms later\n",
                static_cast<long long>(PeakDelay.count()));
    measurePlatform({"offscreen", {}}, programs, probe, runs);

    const char* display = std::getenv("DISPLAY");
    std::optional<OwnXServer> server;
    if (!display || !*display)
        server.emplace();
    const std::string xDisplay = server ? server->display() : std::string(display);
    if (xDisplay.empty()) {
        std::printf("platform xcb: no X server (set DISPLAY or install Xvfb)\n");
    } else {
        MapWatcher watcher(xDisplay);
        measurePlatform({"xcb", xDisplay, watcher.watching() ? &watcher : nullptr}, programs, probe,
                        runs);
    }
    return 0;
}
