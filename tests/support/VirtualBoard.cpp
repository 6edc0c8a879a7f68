// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "VirtualBoard.h"

#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// Plays a board on a pseudo-terminal: a thread cuts what the program writes into two-byte frames,
// notes their times and queues the answers. In run(), poll() leads to readFrames(), takeFrames()
// cuts the frames and schedules answers, and writeOutput() sends those due. The other methods are
// called from the test's thread and share the queues and frames under one mutex. send() also
// writes to a wake pipe, so that the thread works out its poll() anew. unplug() joins the thread
// before it closes the terminal, since run() uses the descriptor without the lock.
void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

VirtualBoard::VirtualBoard() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == -1 || ::pipe(wake_) == -1) {
        throw std::runtime_error("virtual board: no pseudo-terminal");
    }
    path_ = QString::fromLocal8Bit(name);
    // Programs a test starts must not hold the board's ends: the line would never hang up.
    for (int fd : {master_, slave_, wake_[0], wake_[1]}) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // Raw from the start: an echoing terminal would send every answer back as frame bytes.
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    // The board's thread waits in poll() alone: a full terminal must never block it.
    setNonBlocking(master_);
    // The thread empties the pipe by reading until nothing is left, which would block for ever on
    // a blocking descriptor.
    setNonBlocking(wake_[0]);
    setNonBlocking(wake_[1]);
    // Started last, because run() uses the descriptors and settings at once.
    reader_ = std::thread([this] { run(); });
}

VirtualBoard::~VirtualBoard() {
    unplug();
    // The pipe is closed after unplug(), which still needs it to wake the thread.
    for (int fd : wake_) {
        if (fd != -1) {
            ::close(fd);
        }
    }
}

// Read when a frame is taken: answers already queued keep their old bytes.
void VirtualBoard::setAnswer(const QByteArray& answer) {
    const std::lock_guard lock(mutex_);
    answer_ = answer;
}

void VirtualBoard::setAnswerDelay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    answerDelay_ = delay;
}

// One delay is held at a time, a second call replacing the first; a number already taken has no
// effect.
void VirtualBoard::delayFrame(int number, std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    delayedFrame_ = number;
    frameDelay_ = delay;
}

void VirtualBoard::send(const QByteArray& bytes) {
    {
        const std::lock_guard lock(mutex_);
        if (master_ == -1) {
            return;
        }
        // Goes behind what the terminal has yet to take, so the bytes keep their order.
        output_.append(bytes);
        writeOutput(Clock::now());
    }
    wakeReader(); // for what the terminal did not take yet
}

void VirtualBoard::send(const QByteArray& bytes, std::chrono::milliseconds delay) {
    {
        const std::lock_guard lock(mutex_);
        if (master_ == -1) {
            return;
        }
        schedule(Clock::now() + delay, bytes);
    }
    wakeReader(); // to wait for it
}

// XOFF has this effect only while the line settings have IXON on; without it the wait runs out and
// the result is false.
bool VirtualBoard::pauseLine(int timeoutMs) {
    send(QByteArray(1, Xoff));
    // The terminal acts on XOFF once it has taken it in, a moment after the board wrote it.
    return QTest::qWaitFor([this] { return !programCanWrite(); }, timeoutMs);
}

bool VirtualBoard::programCanWrite() const {
    const std::lock_guard lock(mutex_);
    if (slave_ == -1) {
        return false;
    }
    // The program's opening and this descriptor share one terminal, so a poll() here, with no
    // wait, answers for the program too.
    pollfd program{slave_, POLLOUT, 0};
    return ::poll(&program, 1, 0) == 1 && (program.revents & POLLOUT) != 0;
}

// The lock is taken anew for each try, so the board's thread can go on between them. True means
// that the terminal took the bytes, not that the program has read them.
bool VirtualBoard::waitForOutputSent(int timeoutMs) const {
    return QTest::qWaitFor(
        [&] {
            const std::lock_guard lock(mutex_);
            return output_.isEmpty() && answersDue_.empty();
        },
        timeoutMs);
}

int VirtualBoard::bytesWaitingAtProgram() const {
    const std::lock_guard lock(mutex_);
    int waiting = 0;
    return slave_ != -1 && ::ioctl(slave_, FIONREAD, &waiting) == 0 ? waiting : 0;
}

QList<QByteArray> VirtualBoard::frames() const {
    const std::lock_guard lock(mutex_);
    return frames_;
}

// The count behind delayFrame() and a lone first byte of a frame are kept, while frameCount() and
// frameTime() start again from 0.
void VirtualBoard::clearFrames() {
    const std::lock_guard lock(mutex_);
    frames_.clear();
    frameTimes_.clear();
}

int VirtualBoard::frameCount() const {
    const std::lock_guard lock(mutex_);
    return int(frames_.size());
}

VirtualBoard::Clock::time_point VirtualBoard::frameTime(int index) const {
    const std::lock_guard lock(mutex_);
    // at() throws for an index with no frame, a negative one included.
    return frameTimes_.at(std::size_t(index));
}

bool VirtualBoard::waitForFrames(int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return frameCount() >= count; }, timeoutMs);
}

// The settings belong to the terminal, so they can be read through the board's own descriptor.
// After unplug() they come back zeroed, which baudOf() turns into 0.
termios VirtualBoard::lineSettings() const {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
}

int VirtualBoard::baudOf(const termios& settings) {
    static const std::pair<speed_t, int> rates[] = {
        {B110, 110},     {B300, 300},     {B600, 600},       {B1200, 1200},
        {B2400, 2400},   {B4800, 4800},   {B9600, 9600},     {B19200, 19200},
        {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    };
    // termios speeds are codes that need not equal the rate in baud, hence the table.
    const speed_t speed = ::cfgetospeed(&settings);
    for (const auto& [constant, baud] : rates) {
        if (constant == speed) {
            return baud;
        }
    }
    return 0;
}

// To be called before unplug(), while the thread exists.
bool VirtualBoard::answerAheadOfOrdinaryWork() {
    sched_param priority{};
    priority.sched_priority = 2;
    return ::pthread_setschedparam(reader_.native_handle(), SCHED_FIFO, &priority) == 0;
}

void VirtualBoard::unplug() {
    // Joined before the mutex is taken: the thread needs it to see that it must stop, so the other
    // order would deadlock.
    stopReader();
    const std::lock_guard lock(mutex_);
    for (int* fd : {&master_, &slave_}) {
        if (*fd != -1) {
            ::close(*fd);
            *fd = -1;
        }
    }
    output_.clear();
    answersDue_.clear();
}

void VirtualBoard::wakeReader() {
    const char wake = 0;
    // The result can be ignored: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
}

void VirtualBoard::stopReader() {
    if (reader_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // The byte stays in the pipe until read, so the thread wakes even if it had yet to enter
        // poll().
        wakeReader();
        reader_.join();
    }
}

void VirtualBoard::run() {
    for (;;) {
        short masterEvents = POLLIN;
        int timeoutMs = -1;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            timeoutMs = msUntilNextAnswer(Clock::now());
            if (!output_.isEmpty()) {
                // Asked for only while bytes wait; otherwise a writable terminal would make poll()
                // return at once, over and over.
                masterEvents |= POLLOUT;
            }
        }
        pollfd watched[2] = {{master_, masterEvents, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(watched, 2, timeoutMs) == -1) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            char drained[64];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        const auto now = Clock::now();
        // Called without the mutex, which readFrames() takes itself.
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readFrames(now)) {
            return;
        }
        const std::lock_guard lock(mutex_);
        // Needed even when nothing was read: a delayed frame may have come due by the timeout
        // alone.
        takeFrames(now);
        writeOutput(now);
    }
}

bool VirtualBoard::readFrames(Clock::time_point now) {
    char bytes[256];
    const ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got <= 0) {
        return got == -1 && (errno == EINTR || errno == EAGAIN);
    }
    const std::lock_guard lock(mutex_);
    // Three bytes make one frame, and the third waits here for its pair.
    partial_.append(bytes, got);
    takeFrames(now);
    writeOutput(now);
    return true;
}

void VirtualBoard::takeFrames(Clock::time_point now) {
    while (partial_.size() >= 2) {
        // The hold starts when the frame is read, and once only, so later wake-ups do not push it
        // back. Read at 100 ms with a delay of 50, it is taken at 150, and the frames behind it no
        // earlier.
        if (framesTaken_ == delayedFrame_ && !heldUntil_) {
            heldUntil_ = now + frameDelay_;
        }
        if (heldUntil_) {
            if (now < *heldUntil_) {
                return;
            }
            heldUntil_.reset();
            delayedFrame_ = -1;
        }
        frames_.append(partial_.first(2));
        frameTimes_.push_back(now);
        partial_.remove(0, 2);
        ++framesTaken_;
        if (!answer_.isEmpty()) {
            schedule(now + answerDelay_, answer_);
        }
    }
}

void VirtualBoard::writeOutput(Clock::time_point now) {
    while (!answersDue_.empty() && answersDue_.front().first <= now) {
        output_.append(answersDue_.front().second);
        answersDue_.pop_front();
    }
    if (output_.isEmpty() || master_ == -1) {
        return;
    }
    // The terminal may take a part or nothing; the rest stays for the next POLLOUT.
    const ssize_t written = ::write(master_, output_.constData(), std::size_t(output_.size()));
    if (written > 0) {
        output_.remove(0, written);
    }
}

void VirtualBoard::schedule(Clock::time_point due, const QByteArray& bytes) {
    // Equal times keep their order of arrival: with 10, 20 and 20 queued, a new 20 goes last and a
    // 15 goes second.
    const auto later = std::upper_bound(
        answersDue_.begin(), answersDue_.end(), due,
        [](Clock::time_point time, const Answer& answer) { return time < answer.first; });
    answersDue_.emplace(later, due, bytes);
}

int VirtualBoard::msUntilNextAnswer(Clock::time_point now) const {
    std::optional<Clock::time_point> next = heldUntil_;
    if (!answersDue_.empty()) {
        next = std::min(next.value_or(answersDue_.front().first), answersDue_.front().first);
    }
    if (!next) {
        return -1;
    }
    using std::chrono::ceil;
    using std::chrono::milliseconds;
    // Rounded up: 0.4 ms becomes 1, where 0 would have the thread spin until the time came.
    const auto wait = ceil<milliseconds>(*next - now).count();
    // A time already past gives 0, since a negative timeout would wait without end. A wait beyond
    // a minute is cut short and worked out again on the next round.
    return int(std::clamp<decltype(wait)>(wait, 0, 60'000));
}
