// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/EventWait.h"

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
    // of the input, or when `stop` holds first. A last line without a line end counts.
    std::optional<QByteArray> next(EventWait& wait, const std::function<bool()>& stop);

private:
    void readMore();

    int fd_;
    QByteArray buffer_;
    bool ended_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
