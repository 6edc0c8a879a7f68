// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

#include <QByteArray>
#include <QString>

// A session's answer lines, plain ("ok 155", "erreur 5 la carte…") or as one JSON object each.
// Whatever a client sent comes back safe to print and to parse: control characters and bytes that
// are not UTF-8 are written \xNN, so a line never carries a terminal's escape sequence, and the
// JSON is always valid UTF-8.
class SessionReplies {
public:
    explicit SessionReplies(bool json = false) : json_(json) {}

    void setJson(bool json) { json_ = json; }
    bool json() const { return json_; }

    QByteArray ok() const;
    QByteArray ok(OutputValue value) const;
    QByteArray unknown() const;
    // `code` is the exit code ondavel-cli gives for the same fault.
    QByteArray error(int code, const QString& text) const;

private:
    bool json_;
};

// `text` with its control characters, its stray bytes (see core/LocalText.h) and lone surrogates
// written as \xNN (a surrogate as U+FFFD), so that it can be shown and encoded as it is.
QString visibleText(const QString& text);
