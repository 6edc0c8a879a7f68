// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/EventWait.h"
#include "session/LineBuffer.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

class QSocketNotifier;

// Lines read from a descriptor (standard input) while the program's events go on: what comes is
// taken as it comes, so that a board's answer or a signal is never held up behind a read.
class LineInput : public QObject {
    Q_OBJECT
public:
    explicit LineInput(int fd, QObject* parent = nullptr);

    // The next line, without its line end ("\n" or "\r\n"), once it is whole; none at the end
    // of the input, or when `stop` holds first. A last line without a line end counts; a line
    // past LineBuffer's bound is not kept, and comes as one too long.
    std::optional<LineBuffer::Line> next(EventWait& wait, const std::function<bool()>& stop);
    // The writer has closed its end (a pipe, a socket, a terminal's end of file): whoever sent
    // the commands is gone or done, and a command that takes time need not run on. The end of a
    // regular file is only where its script stops, and never counts here.
    bool writerGone() const { return ended_ && !regularFile_; }

private:
    void readMore();

    int fd_;
    bool regularFile_ = false;
    LineBuffer buffer_;
    bool ended_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
