// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/LineInput.h"

#include <QSocketNotifier>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

LineInput::LineInput(int fd, QObject* parent) : QObject(parent), fd_(fd) {
    struct stat status {};
    regularFile_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LineInput::readMore);
}

// Called once the descriptor is readable: one read takes what is there without waiting.
void LineInput::readMore() {
    char bytes[4096];
    const ssize_t count = ::read(fd_, bytes, sizeof bytes);
    if (count > 0) {
        buffer_.append(QByteArrayView(bytes, count));
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // The end, or an input that cannot be read: either way nothing more will come.
    ended_ = true;
    buffer_.finish();
    notifier_->setEnabled(false);
}

std::optional<LineBuffer::Line> LineInput::next(EventWait& wait,
                                                const std::function<bool()>& stop) {
    const auto lineReady = [this] { return buffer_.waiting() > 0 || ended_; };
    if (!lineReady())
        wait.until(EventWait::Clock::now() + std::chrono::hours(24),
                   [&] { return lineReady() || stop(); });
    return buffer_.take();
}
