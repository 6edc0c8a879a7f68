// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ValueArgument.h"

#include "core/SequenceFile.h"

namespace {

constexpr int BinaryDigits = StepTable::ChannelCount;
constexpr int MaxHexDigits = 3;

std::optional<OutputValue> hexValue(QStringView digits) {
    if (digits.isEmpty() || digits.size() > MaxHexDigits)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : c >= u'a' && c <= u'f'         ? c.unicode() - 'a' + 10
                          : c >= u'A' && c <= u'F'         ? c.unicode() - 'A' + 10
                                                           : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    if (value > MaxOutputValue)
        return std::nullopt;
    return OutputValue(value);
}

} // namespace

std::optional<OutputValue> parseValueArgument(QStringView text) {
    if (text.size() == BinaryDigits) {
        // The very rule the file reader applies to a line, so that a value copied from a file
        // means the same on the command line.
        const auto line = SequenceFile::parse(text.toUtf8() + "\r\n");
        if (line.verdict != SequenceFile::Verdict::Valid)
            return std::nullopt;
        return valueOfStep(line.steps.front());
    }
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        return hexValue(text.mid(2));
    return hexValue(text);
}

OutputValue valueOfStep(const StepTable::Step& step) {
    OutputValue value = 0;
    for (const bool on : step)
        value = OutputValue((value << 1) | (on ? 1 : 0));
    return value;
}
