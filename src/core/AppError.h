// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <exception>

// An error that ends the handler it arises in: what failed and the system's error number, no
// words. Each front end words it at its own edge (the window as the port component's texts in
// its error box, ondavel-cli as a French line). An error already reported to the user (a lost
// port, say) only ends the handler, so that the user never sees two boxes for one fault.
class AppError : public std::exception {
public:
    enum class Kind {
        PortUnopened,        // the device cannot be opened (absent, held, refused)
        LineSettingsRefused, // the line settings cannot be applied; the port is closed again
        WriteFailed,         // a frame could not be written (closed port, time-out, device gone)
        ReadFailed,          // waiting bytes could not be read
    };
    enum class Report { Show, AlreadyShown };

    AppError(Kind kind, int systemError, Report report = Report::Show)
        : kind_(kind), systemError_(systemError), report_(report) {}

    Kind kind() const { return kind_; }
    // errno as the system gave it.
    int systemError() const { return systemError_; }
    bool alreadyShown() const { return report_ == Report::AlreadyShown; }

    // The kind in plain English, for a debugger or a crash log; users see the front end's words.
    const char* what() const noexcept override {
        switch (kind_) {
        case Kind::PortUnopened:
            return "serial port: cannot open";
        case Kind::LineSettingsRefused:
            return "serial port: line settings refused";
        case Kind::WriteFailed:
            return "serial port: write failed";
        case Kind::ReadFailed:
            break;
        }
        return "serial port: read failed";
    }

private:
    Kind kind_;
    int systemError_;
    Report report_;
};
