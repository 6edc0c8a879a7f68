#include "VirtualBoard.h"

#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

VirtualBoard::VirtualBoard() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == -1 || ::pipe(wake_) == -1) {
        throw std::runtime_error("virtual board: no pseudo-terminal");
    }
    path_ = QString::fromLocal8Bit(name);
    // Raw from the start: an echoing terminal would send every answer back as frame bytes.
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    reader_ = std::thread([this] { readFrames(); });
}

VirtualBoard::~VirtualBoard() {
    unplug();
    for (int fd : wake_) {
        if (fd != -1) {
            ::close(fd);
        }
    }
}

void VirtualBoard::setAnswer(const QByteArray& answer) {
    const std::lock_guard lock(mutex_);
    answer_ = answer;
}

void VirtualBoard::send(const QByteArray& bytes) {
    const std::lock_guard lock(mutex_);
    if (master_ != -1) {
        [[maybe_unused]] const ssize_t written = ::write(master_, bytes.constData(), bytes.size());
    }
}

QList<QByteArray> VirtualBoard::frames() const {
    const std::lock_guard lock(mutex_);
    return frames_;
}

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
    return frameTimes_.at(std::size_t(index));
}

bool VirtualBoard::waitForFrames(int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return frameCount() >= count; }, timeoutMs);
}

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
    const speed_t speed = ::cfgetospeed(&settings);
    for (const auto& [constant, baud] : rates) {
        if (constant == speed) {
            return baud;
        }
    }
    return 0;
}

void VirtualBoard::unplug() {
    stopReader();
    const std::lock_guard lock(mutex_);
    for (int* fd : {&master_, &slave_}) {
        if (*fd != -1) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void VirtualBoard::stopReader() {
    if (reader_.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &stop, 1);
        reader_.join();
    }
}

void VirtualBoard::readFrames() {
    pollfd watched[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    char bytes[256];
    for (;;) {
        if (::poll(watched, 2, -1) == -1) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        const ssize_t got = ::read(master_, bytes, sizeof bytes);
        if (got <= 0) {
            if (got == -1 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return;
        }
        const auto now = Clock::now();
        const std::lock_guard lock(mutex_);
        partial_.append(bytes, got);
        while (partial_.size() >= 2) {
            frames_.append(partial_.first(2));
            frameTimes_.push_back(now);
            partial_.remove(0, 2);
            if (!answer_.isEmpty()) {
                [[maybe_unused]] const ssize_t written =
                    ::write(master_, answer_.constData(), answer_.size());
            }
        }
    }
}
