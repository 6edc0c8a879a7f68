// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

// The board as a bench's switch unit speaks to it: the lines of SCPI a test program writes
// (PyVISA, LabVIEW, a plain socket), read into requests, and the error queue they are answered
// from. Only the language: what a request does to the board is the door's.
namespace Scpi {

// An entry of the error queue, as SYSTem:ERRor? gives it: `-113,"Undefined header"`.
struct Error {
    int code = 0;
    QString message; // the standard words, then ";" and the detail when there is one
    QByteArray text() const;
    friend bool operator==(const Error&, const Error&) = default;
};

// The standard errors this door can give.
Error commandError(int code, const QString& detail = {});
// A request the board profile refuses: -221,"Settings conflict;<the profile's words>".
Error settingsConflict(const QString& refusal);
// A fault of the board or its line: -300,"Device-specific error;<the fault's words>".
Error deviceError(const QString& fault);

// What *IDN? answers: maker, model, the board's id, the program's version, comma-separated; a
// comma or a semicolon within a field would split it, and becomes '_'.
QByteArray identification(const QString& boardId, const QString& version);

enum class Kind {
    Identify,               // *IDN?
    Reset,                  // *RST
    ClearStatus,            // *CLS
    OperationComplete,      // *OPC
    OperationCompleteQuery, // *OPC?
    NextError,              // SYSTem:ERRor[:NEXT]?
    Close,                  // ROUTe:CLOSe (@list)
    CloseExclusive,         // ROUTe:CLOSe:EXCLusive (@n)
    Open,                   // ROUTe:OPEN (@list)
    OpenAll,                // ROUTe:OPEN:ALL
    CloseQuery,             // ROUTe:CLOSe? (@list)
    OpenQuery,              // ROUTe:OPEN? (@list)
};

struct Request {
    Kind kind = Kind::Identify;
    // The channels of its list, 1 to 10, in the order the list gives them (repeats kept: a query
    // answers each).
    std::vector<int> channels;
    bool isQuery() const;
    // The channels as the bits of an output value.
    OutputValue channelBits() const;
    friend bool operator==(const Request&, const Request&) = default;
};

// A line read: the requests before the first error, and that error. As SCPI has it, the units
// before a faulty one are carried out and the rest of the line is not.
struct Line {
    std::vector<Request> requests;
    std::optional<Error> error;
};

// The longest line read; a longer one is refused whole, unread (-363, "Input buffer overrun").
inline constexpr qsizetype MaxLine = 4096;

// One line without its terminator (a '\r' before it is taken off). Headers in their short or
// long form, in any case, with an optional leading ':'; units separated by ';', a unit without
// a leading ':' taking the path of the one before (ROUT:CLOS (@1);OPEN (@2) opens ROUT:OPEN).
// Channels 1 to 10, or 101 to 110 as a switch unit's first slot numbers them; ranges "3:5"
// either way round.
Line parseLine(QByteArrayView line);

// A query's answer for each channel of `request` from the value the board confirmed: "1" where
// the query's state holds, "0" elsewhere, comma-separated.
QByteArray routeStates(const Request& request, OutputValue confirmed);

// The error queue: oldest first, at most MaxErrors; past that the newest entry becomes
// -350,"Queue overflow" and later ones are lost until it is read.
class ErrorQueue {
public:
    static constexpr std::size_t MaxErrors = 20;
    void push(Error error);
    // The oldest entry, taken off; 0,"No error" when there is none.
    Error next();
    void clear() { errors_.clear(); }
    std::size_t size() const { return errors_.size(); }

private:
    std::deque<Error> errors_;
};

} // namespace Scpi
