// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Preloaded into a program started by bench_startup (LD_PRELOAD): tells the benchmark when the
// program's first frame reaches the window system, without changing the program or asking it
// anything. Qt Widgets hands every painted frame to QBackingStore::flush() through Qt Gui's
// exported symbol, so a definition of that symbol in a preloaded library is called instead; it
// passes the frame on to Qt's own, and after the first one writes one line to the file
// descriptor named by STARTUP_PROBE_FD:
//     <CLOCK_MONOTONIC in ns> <user + system CPU time in us> <peak resident size in KiB>
// The same holds under every platform plugin (offscreen, xcb). With STARTUP_PROBE_EXIT set the
// process then ends at once, so that a profiler sees start-up up to the first frame and no more.
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Flush = void (*)(void* self, const void* region, void* window, const void* offset);

constexpr const char* flushSymbol = "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint";

bool reported = false;

void report() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long long cpuMicroseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                                      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    if (const char* fd = std::getenv("STARTUP_PROBE_FD")) {
        char line[96];
        const int length = std::snprintf(line, sizeof line, "%lld %lld %ld\n",
                                         now.tv_sec * 1000000000LL + now.tv_nsec, cpuMicroseconds,
                                         usage.ru_maxrss);
        if (write(std::atoi(fd), line, std::size_t(length)) != length)
            std::perror("startup probe");
    }
    if (std::getenv("STARTUP_PROBE_EXIT"))
        _exit(0);
}

} // namespace

// QBackingStore::flush(const QRegion&, QWindow*, const QPoint&): a member function takes the
// object as its first argument.
extern "C" void
probeFlush(void* self, const void* region, void* window,
           const void* offset) __asm__("_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint");

extern "C" void probeFlush(void* self, const void* region, void* window, const void* offset) {
    static const auto qtFlush = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, flushSymbol));
    qtFlush(self, region, window, offset);
    if (!reported) {
        reported = true;
        report();
    }
}
