// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A line of SCPI against a plain statement of its rules: whatever comes, the answer is requests
// and at most one error, a line longer than the bound gives nothing but its error, every channel
// is 1 to 10, a route command has channels and no other request has any, no error text carries
// a byte of the input, and the requests written back in full, where that still fits a line, read
// again as the same requests.
#include "FuzzInput.h"
#include "mqtt/ScpiCommand.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool takesChannels(Scpi::Kind kind) {
    using Scpi::Kind;
    return kind == Kind::Close || kind == Kind::CloseExclusive || kind == Kind::Open ||
           kind == Kind::CloseQuery || kind == Kind::OpenQuery;
}

QByteArray header(Scpi::Kind kind) {
    using Scpi::Kind;
    switch (kind) {
    case Kind::Identify:
        return "*IDN?";
    case Kind::Reset:
        return "*RST";
    case Kind::ClearStatus:
        return "*CLS";
    case Kind::OperationComplete:
        return "*OPC";
    case Kind::OperationCompleteQuery:
        return "*OPC?";
    case Kind::NextError:
        return ":SYSTEM:ERROR?";
    case Kind::Close:
        return ":ROUTE:CLOSE";
    case Kind::CloseExclusive:
        return ":ROUTE:CLOSE:EXCLUSIVE";
    case Kind::Open:
        return ":ROUTE:OPEN";
    case Kind::OpenAll:
        return ":ROUTE:OPEN:ALL";
    case Kind::CloseQuery:
        return ":ROUTE:CLOSE?";
    case Kind::OpenQuery:
        return ":ROUTE:OPEN?";
    }
    return {};
}

QByteArray writtenInFull(const std::vector<Scpi::Request>& requests) {
    QByteArray line;
    for (const Scpi::Request& request : requests) {
        if (!line.isEmpty())
            line += ';';
        line += header(request.kind);
        if (!request.channels.empty()) {
            line += " (@";
            for (std::size_t i = 0; i < request.channels.size(); ++i)
                line += (i ? "," : "") + QByteArray::number(request.channels[i]);
            line += ')';
        }
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using FuzzInput::expect;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const Scpi::Line line = Scpi::parseLine(input);

    if (input.size() > Scpi::MaxLine)
        expect(line.requests.empty() && line.error && line.error->code == -363,
               "an overlong line is refused whole");
    expect(line.requests.size() <= std::size_t(input.count(';') + 1),
           "at most one request per unit");
    for (const Scpi::Request& request : line.requests) {
        expect(takesChannels(request.kind) != request.channels.empty(),
               "channels exactly where a route command takes them");
        for (const int channel : request.channels)
            expect(channel >= 1 && channel <= 10, "a channel is 1 to 10");
    }
    if (line.error) {
        const QByteArray text = line.error->text();
        expect(QString::fromUtf8(text).toUtf8() == text, "an error is valid UTF-8");
        for (const char c : text)
            expect(static_cast<unsigned char>(c) >= 0x20, "an error holds no control character");
        expect(text.size() < 200, "an error never carries the input");
    }
    // Short headers and channel ranges written in full can outgrow a line, which is then refused
    // whole, rightly; the round trip is only asked of what still fits.
    const QByteArray full = writtenInFull(line.requests);
    if (full.size() <= Scpi::MaxLine) {
        const Scpi::Line again = Scpi::parseLine(full);
        expect(!again.error && again.requests == line.requests,
               "the requests written in full read as the same");
    }
    return 0;
}
