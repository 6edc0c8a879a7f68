// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board profile reader against a short statement of its rules. A profile taken holds only
// what the rules allow (names of 1 to 24 characters without a control or invisible character, not a
// number, each once; groups of two channels or more, each channel in one group at most; times in
// their ranges; start and safe values with one output per group at most) and the program's own text
// of it reads back as the same profile. A refused file takes nothing, names a line of the file,
// and every line before that one reads without fault.
#include "FuzzInput.h"
#include "core/BoardProfile.h"

#include <QSet>

#include <bit>
#include <string>

namespace {

// C0, DEL, C1, and the invisible characters of the format and line and paragraph separators.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || QChar::category(c) == QChar::Other_Format ||
           QChar::category(c) == QChar::Separator_Line ||
           QChar::category(c) == QChar::Separator_Paragraph;
}

bool allDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

bool oneOutputPerGroup(const BoardProfile& profile, OutputValue value) {
    for (const BoardProfile::Group& group : profile.groups)
        if (std::popcount(unsigned(value & group.channels)) > 1)
            return false;
    return true;
}

void checkTaken(const BoardProfile& profile) {
    QSet<QString> names;
    for (const QString& name : profile.names) {
        if (name.isEmpty())
            continue;
        const QList<uint> characters = name.toUcs4();
        FuzzInput::expect(characters.size() <= 24, "name of 24 characters at most");
        for (uint c : characters)
            FuzzInput::expect(!isControl(c), "name without a control or invisible character");
        FuzzInput::expect(name == name.trimmed(), "name without spaces around it");
        FuzzInput::expect(!allDigits(name), "name that is not a number");
        FuzzInput::expect(!names.contains(name.toCaseFolded()), "name given once");
        names.insert(name.toCaseFolded());
    }
    OutputValue grouped = 0;
    QSet<QString> groupNames;
    for (const BoardProfile::Group& group : profile.groups) {
        FuzzInput::expect(std::popcount(unsigned(group.channels)) >= 2, "group of two or more");
        FuzzInput::expect((group.channels & ~MaxOutputValue) == 0, "group of channels 1..10");
        FuzzInput::expect((group.channels & grouped) == 0, "channel in one group at most");
        grouped |= group.channels;
        FuzzInput::expect(!groupNames.contains(group.name.toCaseFolded()), "group given once");
        groupNames.insert(group.name.toCaseFolded());
    }
    FuzzInput::expect(profile.deadTime >= 0 && profile.deadTime <= 60000, "dead time range");
    for (const auto& limit : profile.maxOnTime)
        FuzzInput::expect(!limit || (*limit >= 1 && *limit <= 86400000), "maximum range");
    for (const auto& value : {profile.startValue, profile.safeValue}) {
        FuzzInput::expect(!value || *value <= MaxOutputValue, "value range");
        FuzzInput::expect(!value || oneOutputPerGroup(profile, *value), "value keeps the groups");
    }
    const ProfileReading back = readBoardProfile(boardProfileText(profile));
    FuzzInput::expect(!back.fault && back.profile == profile, "written text reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProfileReading reading = readBoardProfile(bytes);
    if (!reading.fault) {
        checkTaken(reading.profile);
        return 0;
    }
    FuzzInput::expect(reading.profile == BoardProfile(), "nothing taken from a refused file");
    const int lines = int(bytes.count('\n')) + (bytes.endsWith('\n') || bytes.isEmpty() ? 0 : 1);
    const int line = reading.fault->line;
    FuzzInput::expect(line >= 1 && line <= lines, "a line of the file");
    qsizetype start = 0;
    for (int n = 1; n < line; ++n)
        start = bytes.indexOf('\n', start) + 1;
    FuzzInput::expect(!readBoardProfile(bytes.left(start)).fault, "the lines before are good");
    return 0;
}
