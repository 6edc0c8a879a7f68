// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error that ends the handler it arises in; the handler guard shows its message in the
// application's error box. An error already reported to the user (a lost port, say) only ends
// the handler, so that the user never sees two boxes for one fault.
class AppError : public std::exception {
public:
    enum class Report { Show, AlreadyShown };

    explicit AppError(QString message, Report report = Report::Show)
        : message_(std::move(message)), utf8_(message_.toUtf8()), report_(report) {}

    const QString& message() const { return message_; }
    bool alreadyShown() const { return report_ == Report::AlreadyShown; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    Report report_;
};
