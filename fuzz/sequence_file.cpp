// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The sequence file reader against a plain statement of the format: 1 to 1024 lines of ten
// binary digits (Voie 10 first), each ended by a carriage return and a line feed, nothing
// else; the first byte that breaks the rule of its place decides the refusal.
#include "FuzzInput.h"
#include "core/SequenceFile.h"
#include "core/SequenceRefusalText.h"

#include <string>
#include <vector>

using SequenceFile::Verdict;

namespace {

struct Expected {
    Verdict verdict;
    std::vector<unsigned long> values; // each step's ten digits read in base 2
};

Expected expectedOf(const std::string& bytes) {
    if (bytes.empty() || bytes.size() % 12 != 0 || bytes.size() > 12 * 1024)
        return {Verdict::WrongSize, {}};
    std::vector<unsigned long> values;
    for (std::size_t start = 0; start < bytes.size(); start += 12) {
        const std::string line = bytes.substr(start, 12);
        const std::string digits = line.substr(0, 10);
        if (digits.find_first_not_of("01") != std::string::npos)
            return {Verdict::BadChannel, {}};
        if (line[10] != '\r')
            return {Verdict::BadCarriageReturn, {}};
        if (line[11] != '\n')
            return {Verdict::BadLineFeed, {}};
        values.push_back(std::stoul(digits, nullptr, 2));
    }
    return {Verdict::Valid, values};
}

unsigned long valueOf(const StepTable::Step& step) {
    unsigned long value = 0;
    for (bool on : step)
        value = value * 2 + (on ? 1 : 0);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Expected expected = expectedOf(bytes);
    const SequenceFile::ReadResult result =
        SequenceFile::parse(QByteArrayView(bytes.data(), qsizetype(bytes.size())));

    FuzzInput::expect(result.verdict == expected.verdict, "verdict");
    FuzzInput::expect(result.steps.size() == expected.values.size(), "number of steps");
    for (std::size_t i = 0; i < result.steps.size(); ++i)
        FuzzInput::expect(valueOf(result.steps[i]) == expected.values[i], "step value");
    if (result.verdict == Verdict::Valid) {
        const QByteArray written = SequenceFile::write(result.steps);
        FuzzInput::expect(written.toStdString() == bytes, "written back");
    } else {
        // Every refusal is worded, and ends with the window's error number of its verdict.
        const QString text =
            sequenceRefusalText(QByteArrayView(bytes.data(), qsizetype(bytes.size())), -1, result);
        FuzzInput::expect(text.endsWith(u'(' + SequenceFile::refusalCaption(result.verdict) + u')'),
                          "refusal text");
    }
    return 0;
}
