// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/ScpiCommand.h"

#include <QList>
#include <QStringList>

#include <array>
#include <string_view>
#include <variant>

namespace Scpi {

namespace {

// Reads a line of SCPI into requests and builds the texts that answer them, without reaching the
// board or keeping anything between lines apart from the error queue. parseLine() cuts the text at
// ';', matches each unit's header to a Kind, reads its channel list when that kind takes one, and
// stops at the first fault, which it returns beside the requests already read. Faults here are
// Error values whose wording comes from the number, with an optional detail added. ErrorQueue
// holds such errors until they are asked for, and routeStates() turns a confirmed output value
// into a query's answer.
QString standardWords(int code) {
    switch (code) {
    case -102:
        return QStringLiteral("Syntax error");
    case -108:
        return QStringLiteral("Parameter not allowed");
    case -109:
        return QStringLiteral("Missing parameter");
    case -113:
        return QStringLiteral("Undefined header");
    case -221:
        return QStringLiteral("Settings conflict");
    case -222:
        return QStringLiteral("Data out of range");
    case -230:
        return QStringLiteral("Data corrupt or stale");
    case -300:
        return QStringLiteral("Device-specific error");
    case -350:
        return QStringLiteral("Queue overflow");
    case -363:
        return QStringLiteral("Input buffer overrun");
    default:
        return QStringLiteral("Command error");
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Cuts at each separator and keeps empty pieces, so n separators give n + 1 pieces and an empty
// text gives one empty piece; callers rely on this to notice "1,,2" or "ROUT::CLOS". The pieces
// are views into `text`, which must outlive them.
QList<QByteArrayView> pieces(QByteArrayView text, char separator) {
    QList<QByteArrayView> parts;
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(separator, from)) >= 0; from = at + 1)
        parts.append(text.sliced(from, at - from));
    parts.append(text.sliced(from));
    return parts;
}

// A mnemonic in either of its forms, any case: "CLOS" or "CLOSE", never "CLO".
struct Mnemonic {
    std::string_view shortForm;
    std::string_view longForm;
    bool matches(QByteArrayView word) const {
        const auto same = [&](std::string_view form) {
            return QByteArrayView(form.data(), qsizetype(form.size()))
                       .compare(word, Qt::CaseInsensitive) == 0;
        };
        return same(shortForm) || same(longForm);
    }
};

// OPEN, ALL and NEXT have four letters or fewer, so their short and long forms are the same word.
constexpr Mnemonic Route{"ROUT", "ROUTE"};
constexpr Mnemonic Close{"CLOS", "CLOSE"};
constexpr Mnemonic Exclusive{"EXCL", "EXCLUSIVE"};
constexpr Mnemonic OpenNode{"OPEN", "OPEN"};
constexpr Mnemonic All{"ALL", "ALL"};
constexpr Mnemonic System{"SYST", "SYSTEM"};
constexpr Mnemonic ErrorNode{"ERR", "ERROR"};
constexpr Mnemonic Next{"NEXT", "NEXT"};

bool pathIs(const QList<QByteArrayView>& path, std::initializer_list<Mnemonic> nodes) {
    // The lengths must agree before the loop indexes `path` node by node; this also keeps
    // ROUT:CLOS from matching ROUT:CLOS:EXCL.
    if (path.size() != qsizetype(nodes.size()))
        return false;
    qsizetype i = 0;
    for (const Mnemonic& node : nodes) {
        if (!node.matches(path[i++]))
            return false;
    }
    return true;
}

// A header's request kind, or none when no command has that header.
std::optional<Kind> compoundKind(const QList<QByteArrayView>& path, bool query) {
    if (pathIs(path, {Route, Close}))
        return query ? Kind::CloseQuery : Kind::Close;
    if (pathIs(path, {Route, OpenNode}))
        return query ? Kind::OpenQuery : Kind::Open;
    if (query && (pathIs(path, {System, ErrorNode}) || pathIs(path, {System, ErrorNode, Next})))
        return Kind::NextError;
    // The headers below exist only as commands: with a '?', ROUT:OPEN:ALL? is an undefined header.
    if (query)
        return std::nullopt;
    if (pathIs(path, {Route, Close, Exclusive}))
        return Kind::CloseExclusive;
    if (pathIs(path, {Route, OpenNode, All}))
        return Kind::OpenAll;
    return std::nullopt;
}

std::optional<Kind> commonKind(QByteArrayView header) {
    struct Common {
        std::string_view name;
        Kind kind;
    };
    // The '?' is part of the name here, unlike in compound headers, so "*IDN" or "*RST?" matches
    // nothing and ends as -113.
    static constexpr std::array<Common, 5> commons{{{"*IDN?", Kind::Identify},
                                                    {"*RST", Kind::Reset},
                                                    {"*CLS", Kind::ClearStatus},
                                                    {"*OPC", Kind::OperationComplete},
                                                    {"*OPC?", Kind::OperationCompleteQuery}}};
    for (const Common& common : commons) {
        if (QByteArrayView(common.name.data(), qsizetype(common.name.size()))
                .compare(header, Qt::CaseInsensitive) == 0)
            return common.kind;
    }
    return std::nullopt;
}

bool takesChannels(Kind kind) {
    switch (kind) {
    case Kind::Close:
    case Kind::CloseExclusive:
    case Kind::Open:
    case Kind::CloseQuery:
    case Kind::OpenQuery:
        return true;
    default:
        return false;
    }
}

// A channel number as written: 1 to 10, or a first slot's 101 to 110.
std::optional<int> channelOf(QByteArrayView digits) {
    // Three digits at most keep the sum below 1000, so it cannot overflow however long the number
    // sent. The caller has already checked that these are digits. Leading zeros pass within that
    // length: "007" is channel 7.
    if (digits.isEmpty() || digits.size() > 3)
        return std::nullopt;
    int number = 0;
    for (const char c : digits)
        number = number * 10 + (c - '0');
    if (number >= 1 && number <= 10)
        return number;
    if (number >= 101 && number <= 110)
        return number - 100;
    return std::nullopt;
}

bool allDigits(QByteArrayView text) {
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    // An empty text is refused too, which makes "3:" or a doubled comma a syntax error instead of
    // a channel out of range.
    return !text.isEmpty();
}

// "(@1,3:5)" into its channels, or the error that refuses it.
std::variant<std::vector<int>, Error> channelList(QByteArrayView text) {
    text = trimmed(text);
    // The size is checked first because front() and back() need a character, and the slice below
    // takes two off.
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        return commandError(-102);
    QByteArrayView inside = trimmed(text.sliced(1, text.size() - 2));
    if (inside.isEmpty() || inside.front() != '@')
        return commandError(-102);
    inside = trimmed(inside.sliced(1));
    if (inside.isEmpty())
        return commandError(-109);
    std::vector<int> channels;
    for (QByteArrayView item : pieces(inside, ',')) {
        item = trimmed(item);
        const qsizetype colon = item.indexOf(':');
        const QByteArrayView first = trimmed(colon < 0 ? item : item.first(colon));
        // A lone number is a range from itself to itself. With a second ':', as in "1:2:3", `last`
        // is "2:3", which fails the digit check.
        const QByteArrayView last = colon < 0 ? first : trimmed(item.sliced(colon + 1));
        if (!allDigits(first) || !allDigits(last))
            return commandError(-102);
        const std::optional<int> from = channelOf(first);
        const std::optional<int> to = channelOf(last);
        if (!from || !to)
            return commandError(-222);
        // Both ends are already reduced to 1 to 10, so "101:3" runs 1, 2, 3 and "5:3" runs 5, 4,
        // 3.
        const int step = *to >= *from ? 1 : -1;
        for (int channel = *from;; channel += step) {
            channels.push_back(channel);
            // Tested after the push so that the last channel is included, whichever way the range
            // runs, and a range of one channel gives it once.
            if (channel == *to)
                break;
        }
    }
    return channels;
}

} // namespace

QByteArray Error::text() const {
    QByteArray quoted = message.toUtf8();
    // A quote inside a quoted string is written twice, so that a detail holding one does not end
    // the string early for the client.
    quoted.replace('"', "\"\"");
    return QByteArray::number(code) + ",\"" + quoted + '"';
}

Error commandError(int code, const QString& detail) {
    QString message = standardWords(code);
    if (!detail.isEmpty())
        message += QLatin1Char(';') + detail;
    return {code, message};
}

Error settingsConflict(const QString& refusal) {
    return commandError(-221, refusal);
}

Error deviceError(const QString& fault) {
    return commandError(-300, fault);
}

QByteArray identification(const QString& boardId, const QString& version) {
    QStringList fields{QStringLiteral("Ondavel"), QStringLiteral("Carte 10 sorties"), boardId,
                       version};
    for (QString& field : fields) {
        for (QChar& c : field) {
            // Control characters go as well: a line break in the board's id would cut the answer
            // in two for a client that reads by lines.
            if (c == u',' || c == u';' || c.category() == QChar::Other_Control)
                c = u'_';
        }
    }
    return fields.join(u',').toUtf8();
}

bool Request::isQuery() const {
    switch (kind) {
    case Kind::Identify:
    case Kind::OperationCompleteQuery:
    case Kind::NextError:
    case Kind::CloseQuery:
    case Kind::OpenQuery:
        return true;
    default:
        return false;
    }
}

OutputValue Request::channelBits() const {
    OutputValue bits = 0;
    // Channel 1 is bit 0, so channels 1 and 3 give binary 101, which is 5. A repeated channel sets
    // the same bit again and changes nothing.
    for (const int channel : channels)
        bits = OutputValue(bits | 1u << (channel - 1));
    return bits;
}

Line parseLine(QByteArrayView text) {
    Line line;
    if (text.size() > MaxLine) {
        line.error = commandError(-363);
        return line;
    }
    if (text.endsWith('\r'))
        text.chop(1);
    // The path a unit without a leading ':' starts from: that of the last compound header.
    QList<QByteArrayView> currentPath;
    // The nodes kept in `currentPath` are views into `text`, good for this call only; the requests
    // returned hold no view of it.
    const QList<QByteArrayView> units = pieces(text, ';');
    for (qsizetype u = 0; u < units.size(); ++u) {
        const QByteArrayView unit = trimmed(units[u]);
        if (unit.isEmpty()) {
            // A line of nothing, or a last ';' with nothing after it.
            if (u == units.size() - 1)
                continue;
            line.error = commandError(-102);
            return line;
        }
        qsizetype headerEnd = 0;
        // A '(' ends the header as a blank does, so "ROUT:CLOS(@1)" reads like "ROUT:CLOS (@1)".
        while (headerEnd < unit.size() && !isBlank(unit[headerEnd]) && unit[headerEnd] != '(')
            ++headerEnd;
        const QByteArrayView header = unit.first(headerEnd);
        const QByteArrayView parameter = trimmed(unit.sliced(headerEnd));

        std::optional<Kind> kind;
        if (header.startsWith('*')) {
            // A common command leaves `currentPath` alone: in "ROUT:CLOS (@1);*OPC?;OPEN (@2)",
            // the last unit still starts from ROUT.
            kind = commonKind(header);
        } else {
            QByteArrayView path = header;
            const bool query = path.endsWith('?');
            if (query)
                path.chop(1);
            const bool fromRoot = path.startsWith(':');
            if (fromRoot)
                path = path.sliced(1);
            QList<QByteArrayView> nodes;
            // An empty node anywhere, as in "ROUT::CLOS" or a lone '?', leaves `kind` unset and so
            // ends as -113.
            bool wellFormed = !path.isEmpty();
            for (const QByteArrayView node : pieces(path, ':')) {
                wellFormed = wellFormed && !node.isEmpty();
                nodes.append(node);
            }
            // A unit without its leading ':' is first taken on the path of the one before, as
            // SCPI has it, then from the root, as a bench that writes every header in full
            // expects.
            if (wellFormed && !fromRoot) {
                // After ROUT:CLOS, "OPEN" is tried as ROUT:OPEN and matches; "ROUT:OPEN" is tried
                // as ROUT:ROUT:OPEN, fails, and is then found from the root below.
                kind = compoundKind(currentPath + nodes, query);
                if (kind)
                    nodes = currentPath + nodes;
            }
            if (wellFormed && !kind)
                kind = compoundKind(nodes, query);
            // Only the last node is dropped, so ROUT:CLOS:EXCL leaves ROUT:CLOS as the path for
            // the next unit. A matched header has at least two nodes, so there is one to remove.
            if (kind) {
                nodes.removeLast();
                currentPath = nodes;
            }
        }
        if (!kind) {
            // Requests already in `line` stay there: "*CLS;FOO;*RST" returns the *CLS request and
            // -113, and *RST is not read.
            line.error = commandError(-113);
            return line;
        }
        Request request;
        request.kind = *kind;
        if (takesChannels(*kind)) {
            if (parameter.isEmpty()) {
                line.error = commandError(-109);
                return line;
            }
            auto channels = channelList(parameter);
            if (const Error* error = std::get_if<Error>(&channels)) {
                line.error = *error;
                return line;
            }
            request.channels = std::get<std::vector<int>>(std::move(channels));
        } else if (!parameter.isEmpty()) {
            line.error = commandError(-108);
            return line;
        }
        line.requests.push_back(std::move(request));
    }
    return line;
}

QByteArray routeStates(const Request& request, OutputValue confirmed) {
    const bool closedQuery = request.kind == Kind::CloseQuery;
    QByteArray answer;
    for (const int channel : request.channels) {
        // With channels 1 and 3 closed (value 5), the list (@1,2) answers "1,0" to ROUT:CLOS? and
        // "0,1" to ROUT:OPEN?. The shift needs channels from 1 up, which channelOf() ensures for a
        // parsed request.
        const bool closed = (confirmed >> (channel - 1)) & 1u;
        if (!answer.isEmpty())
            answer += ',';
        answer += closed == closedQuery ? '1' : '0';
    }
    return answer;
}

void ErrorQueue::push(Error error) {
    if (errors_.size() < MaxErrors) {
        errors_.push_back(std::move(error));
        return;
    }
    // The 21st error takes the place of the 20th, and further ones rewrite the same entry, so the
    // 19 oldest survive. Once an entry is read, a new error is queued behind the overflow mark.
    errors_.back() = commandError(-350);
}

Error ErrorQueue::next() {
    if (errors_.empty())
        return {0, QStringLiteral("No error")};
    // Moved out before pop_front(), which destroys the entry.
    Error oldest = std::move(errors_.front());
    errors_.pop_front();
    return oldest;
}

} // namespace Scpi
