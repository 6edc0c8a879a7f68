// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What disks do to a program that saves, played to it by the C library's own calls. Loaded into
// a program (LD_PRELOAD, or linked into a test), it stands in front of open, read, write, the
// syncs and the renames, and passes each on unchanged unless told otherwise:
//
// DISK_FAULTS="call:ERRNO:pattern[:n];..." makes the call fail with that error for the files
// whose full path matches the shell pattern (a '*' also spans '/'); with n, only the n-th such
// call fails. call is open, read, write, sync (fsync and fdatasync) or rename (rename, renameat,
// renameat2, and linkat, which gives an unnamed file its name). A call on a descriptor is matched
// by the descriptor's path (a file without a name yet: "<folder>/#<inode> (deleted)"); a rename
// by its source or its destination; the opening of a file without a name by "<folder>/#unnamed".
// The variable is read at every call, so a test may change it while it runs.
//
// DISK_TRACE=<file> appends one line per call that changed what a power cut would leave, as
// "write <inode>", "sync <inode>" and "name <inode> <folder's inode> <path>", where an inode is
// "<device>:<number>", so that a test can check the order of a save's writes, syncs and renames.
//
// Nothing here allocates or locks: the calls may come from signal handlers or from a process
// that is being torn down.
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Call { Open, Read, Write, Sync, Rename };

constexpr int MaxRules = 8;

std::atomic<unsigned> ruleCounts[MaxRules];
std::atomic<unsigned long> lastRulesHash{0};

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The real calls, taken once and used for the library's own work too.
#define REAL(name) static const auto real_##name = next<decltype(&::name)>(#name)

int errnoNamed(const char* name, std::size_t length) {
    static const struct {
        const char* name;
        int value;
    } known[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EROFS", EROFS},
                 {"EDQUOT", EDQUOT}, {"EACCES", EACCES}, {"EPERM", EPERM}};
    for (const auto& entry : known)
        if (std::strlen(entry.name) == length && std::strncmp(entry.name, name, length) == 0)
            return entry.value;
    return EIO;
}

bool callNamed(const char* name, std::size_t length, Call call) {
    static const char* const names[] = {"open", "read", "write", "sync", "rename"};
    const char* wanted = names[int(call)];
    return std::strlen(wanted) == length && std::strncmp(wanted, name, length) == 0;
}

unsigned long hashOf(const char* text) {
    unsigned long hash = 5381;
    for (; *text; ++text)
        hash = hash * 33 + static_cast<unsigned char>(*text);
    return hash;
}

// The error the call is to fail with for one of these paths, or 0.
int faultFor(Call call, const char* first, const char* second = nullptr) {
    const char* rules = std::getenv("DISK_FAULTS");
    if (!rules || !*rules)
        return 0;
    // Another set of rules starts its counts again.
    const unsigned long hash = hashOf(rules);
    if (lastRulesHash.exchange(hash) != hash)
        for (auto& count : ruleCounts)
            count = 0;

    int index = 0;
    for (const char* rule = rules; *rule && index < MaxRules; ++index) {
        const char* end = std::strchr(rule, ';');
        if (!end)
            end = rule + std::strlen(rule);
        // call:ERRNO:pattern[:n]
        const char* fields[4] = {rule, nullptr, nullptr, nullptr};
        int count = 1;
        for (const char* c = rule; c < end && count < 4; ++c)
            if (*c == ':')
                fields[count++] = c + 1;
        if (count >= 3 && callNamed(fields[0], std::size_t(fields[1] - fields[0] - 1), call)) {
            char pattern[512];
            const char* patternEnd = count == 4 ? fields[3] - 1 : end;
            const std::size_t length = std::size_t(patternEnd - fields[2]);
            if (length < sizeof pattern) {
                std::memcpy(pattern, fields[2], length);
                pattern[length] = '\0';
                const bool matches = (first && fnmatch(pattern, first, 0) == 0) ||
                                     (second && fnmatch(pattern, second, 0) == 0);
                const unsigned wanted = count == 4 ? unsigned(std::atoi(fields[3])) : 0;
                if (matches && (wanted == 0 || ++ruleCounts[index] == wanted))
                    return errnoNamed(fields[1], std::size_t(fields[2] - fields[1] - 1));
            }
        }
        rule = *end ? end + 1 : end;
    }
    return 0;
}

// The path a descriptor leads to, or an empty text.
const char* pathOf(int fd, char (&buffer)[4096]) {
    REAL(readlink);
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = real_readlink(link, buffer, sizeof buffer - 1);
    buffer[length > 0 ? length : 0] = '\0';
    return buffer;
}

// The folder part of a path, "." for a bare name.
const char* folderOf(const char* path, char (&buffer)[4096]) {
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return ".";
    const std::size_t length = slash == path ? 1 : std::size_t(slash - path);
    if (length >= sizeof buffer)
        return ".";
    std::memcpy(buffer, path, length);
    buffer[length] = '\0';
    return buffer;
}

__attribute__((format(printf, 1, 2))) void trace(const char* format, ...) {
    const char* file = std::getenv("DISK_TRACE");
    if (!file || !*file)
        return;
    REAL(open);
    REAL(write);
    char line[4200];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const int saved = errno;
    const int fd = real_open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (real_write(fd, line, std::size_t(length)) != length)
            std::perror("disk trace");
        close(fd);
    }
    errno = saved;
}

// Only files and folders count: pipes, sockets and terminals go out with nothing to keep.
bool onDisk(const struct stat& info) {
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

void traceOnDescriptor(const char* what, int fd) {
    struct stat info {};
    if (std::getenv("DISK_TRACE") && fstat(fd, &info) == 0 && onDisk(info))
        trace("%s %lu:%lu\n", what, static_cast<unsigned long>(info.st_dev),
              static_cast<unsigned long>(info.st_ino));
}

// The name given to an inode, with its folder; path is taken relative to dirfd.
void traceName(const struct stat& file, int dirfd, const char* path) {
    char folder[4096];
    char full[4096];
    if (path[0] != '/' && dirfd != AT_FDCWD) {
        char base[4096];
        std::snprintf(full, sizeof full, "%s/%s", pathOf(dirfd, base), path);
    } else {
        std::snprintf(full, sizeof full, "%s", path);
    }
    struct stat place {};
    if (stat(folderOf(full, folder), &place) != 0)
        return;
    trace("name %lu:%lu %lu:%lu %s\n", static_cast<unsigned long>(file.st_dev),
          static_cast<unsigned long>(file.st_ino), static_cast<unsigned long>(place.st_dev),
          static_cast<unsigned long>(place.st_ino), full);
}

int fail(int error) {
    errno = error;
    return -1;
}

int openAt(int dirfd, const char* path, int flags, mode_t mode) {
    REAL(openat);
    char base[4096];
    char full[4096];
    const char* name = path;
    if (path[0] != '/' && dirfd != AT_FDCWD) {
        std::snprintf(full, sizeof full, "%s/%s", pathOf(dirfd, base), path);
        name = full;
    }
    // A file without a name, in the folder given.
    char unnamed[sizeof full + 16];
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        std::snprintf(unnamed, sizeof unnamed, "%s/#unnamed", name);
        name = unnamed;
    }
    if (const int error = faultFor(Call::Open, name))
        return fail(error);
    return real_openat(dirfd, path, flags, mode);
}

mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

ssize_t failedOrDone(int fd, Call call) {
    char buffer[4096];
    if (std::getenv("DISK_FAULTS"))
        if (const int error = faultFor(call, pathOf(fd, buffer)))
            return fail(error);
    return 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openAt(dirfd, path, flags, mode);
}

// The forms a program built with _FORTIFY_SOURCE calls when it gives no mode.
int __open_2(const char* path, int flags) {
    return openAt(AT_FDCWD, path, flags, 0);
}
int __open64_2(const char* path, int flags) {
    return openAt(AT_FDCWD, path, flags, 0);
}
int __openat_2(int dirfd, const char* path, int flags) {
    return openAt(dirfd, path, flags, 0);
}
int __openat64_2(int dirfd, const char* path, int flags) {
    return openAt(dirfd, path, flags, 0);
}

ssize_t read(int fd, void* buffer, size_t count) {
    REAL(read);
    if (failedOrDone(fd, Call::Read) < 0)
        return -1;
    return real_read(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    REAL(write);
    if (failedOrDone(fd, Call::Write) < 0)
        return -1;
    const ssize_t written = real_write(fd, buffer, count);
    if (written > 0)
        traceOnDescriptor("write", fd);
    return written;
}

int fsync(int fd) {
    REAL(fsync);
    if (failedOrDone(fd, Call::Sync) < 0)
        return -1;
    const int result = real_fsync(fd);
    if (result == 0)
        traceOnDescriptor("sync", fd);
    return result;
}

int fdatasync(int fd) {
    REAL(fdatasync);
    if (failedOrDone(fd, Call::Sync) < 0)
        return -1;
    const int result = real_fdatasync(fd);
    if (result == 0)
        traceOnDescriptor("sync", fd);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    REAL(renameat2);
    if (const int error = faultFor(Call::Rename, from, to))
        return fail(error);
    struct stat source {};
    const bool known = fstatat(fromDir, from, &source, AT_SYMLINK_NOFOLLOW) == 0;
    const int result = real_renameat2(fromDir, from, toDir, to, flags);
    if (result == 0 && known)
        traceName(source, toDir, to);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    return renameat2(fromDir, from, toDir, to, 0);
}

int rename(const char* from, const char* to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    REAL(linkat);
    char buffer[4096];
    const char* source = from;
    if ((flags & AT_EMPTY_PATH) && !*from)
        source = pathOf(fromDir, buffer);
    if (const int error = faultFor(Call::Rename, source, to))
        return fail(error);
    struct stat file {};
    const bool known = (flags & AT_EMPTY_PATH) && !*from
                           ? fstat(fromDir, &file) == 0
                           : fstatat(fromDir, from, &file,
                                     (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
    const int result = real_linkat(fromDir, from, toDir, to, flags);
    if (result == 0 && known)
        traceName(file, toDir, to);
    return result;
}

} // extern "C"
