// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board profile reader against a short statement of its rules. A profile taken holds only
// what the rules allow: names of 1 to 24 characters without a control or invisible character,
// not a number, each once; groups of two channels or more, each channel in one group at most;
// times in their ranges; start and safe values with one output per group at most. The
// program's own text of it reads back as the same profile. A refused file takes nothing, names
// a line of the file, and every line before that one reads without fault. And a profile made
// within those rules is written as a text that reads back as the same profile.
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

// The other way round: a profile made from the bytes within the rules above, its text written
// by the program, must read back whole.
class Maker {
public:
    Maker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    BoardProfile profile() {
        BoardProfile profile;
        QSet<QString> names;
        for (QString& name : profile.names) {
            const QString made = text(ChannelPool, 24);
            if (isChannelName(made) && !names.contains(made.toCaseFolded())) {
                names.insert(made.toCaseFolded());
                name = made;
            }
        }
        QSet<QString> groupNames;
        OutputValue grouped = 0;
        for (int count = next() % 4; count > 0; --count) {
            const QString name = text(GroupPool, 24);
            const OutputValue channels = OutputValue((next() | next() << 8) & ~grouped & 0x3FF);
            if (name.isEmpty() || name != name.trimmed() || name.toUcs4().size() > 24 ||
                groupNames.contains(name.toCaseFolded()) || std::popcount(unsigned(channels)) < 2)
                continue;
            groupNames.insert(name.toCaseFolded());
            grouped |= channels;
            profile.groups.push_back({name, channels});
        }
        profile.deadTime = (next() | next() << 8) % 60001;
        for (auto& limit : profile.maxOnTime)
            if (next() & 1)
                limit = int((next() | next() << 8 | next() << 16 | next() << 24) % 86400000u) + 1;
        for (auto* value : {&profile.startValue, &profile.safeValue}) {
            const OutputValue made = OutputValue((next() | next() << 8) & 0x3FF);
            if ((next() & 1) && oneOutputPerGroup(profile, made))
                *value = made;
        }
        return profile;
    }

private:
    // Letters of several scripts, a combining accent, a character beyond the basic plane, a
    // no-break space, and the INI's own punctuation.
    static constexpr char32_t ChannelPool[] = {
        U'a', U'Z', U'é', U'ß',  U' ',          U'1', U'(',      U';', U'=',
        U'#', U'[', U'"', U'水', U'\U0001F4A1', U'א', U'\u0301', U'İ', U'\u00A0'};
    static constexpr char32_t GroupPool[] = {U'm', U'V', U'é', U'_', U'-', U' ', U'2', U'水'};

    std::uint32_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

    template <std::size_t N> QString text(const char32_t (&pool)[N], int longest) {
        const int length = int(next() % std::uint32_t(longest + 2)); // one too many, at times
        std::u32string made;
        for (int i = 0; i < length; ++i)
            made.push_back(pool[next() % N]);
        return QString::fromUcs4(made.data(), qsizetype(made.size()));
    }

    static bool isChannelName(const QString& name) {
        const QList<uint> characters = name.toUcs4();
        return !name.isEmpty() && characters.size() <= 24 && name == name.trimmed() &&
               !allDigits(name);
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BoardProfile made = Maker(data, size).profile();
    const ProfileReading madeBack = readBoardProfile(boardProfileText(made));
    FuzzInput::expect(!madeBack.fault && madeBack.profile == made,
                      "a profile within the rules reads back whole");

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
