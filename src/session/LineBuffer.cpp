// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/LineBuffer.h"

void LineBuffer::append(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!dropping_) {
            // One byte more than the bound for the '\r' of a "\r\n"; what lies past it is
            // never kept.
            if (partial_.size() + piece.size() > LongestLine + 1) {
                partial_.clear();
                partial_.squeeze();
                dropping_ = true;
            } else {
                partial_.append(piece);
            }
        }
        if (end < 0)
            return;
        endLine();
        bytes = bytes.sliced(end + 1);
    }
}

void LineBuffer::endLine() {
    if (partial_.endsWith('\r'))
        partial_.chop(1);
    if (dropping_ || partial_.size() > LongestLine)
        lines_.push_back({{}, true});
    else
        lines_.push_back({partial_, false});
    partial_.clear();
    dropping_ = false;
}

std::optional<LineBuffer::Line> LineBuffer::take() {
    if (lines_.empty())
        return std::nullopt;
    Line line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void LineBuffer::finish() {
    if (!partial_.isEmpty() || dropping_)
        endLine();
}
