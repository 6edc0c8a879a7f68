// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <optional>

// A session's input cut into lines as bytes come, each line bounded: a client that sends a line
// without end (by mistake or not) must not make the program keep it. Past the bound the line's
// bytes are dropped as they come, up to its line end, and it stands as one line too long.
class LineBuffer {
public:
    static constexpr qsizetype LongestLine = 4096;

    struct Line {
        QByteArray text; // without its "\n" or "\r\n"; empty when too long
        bool tooLong = false;
    };

    void append(QByteArrayView bytes);
    // The next whole line, in the order they came.
    std::optional<Line> take();
    // At the end of the input: a last line without a line end counts.
    void finish();
    qsizetype waiting() const { return qsizetype(lines_.size()); }

private:
    void endLine();

    QByteArray partial_;
    bool dropping_ = false;
    std::deque<Line> lines_;
};
