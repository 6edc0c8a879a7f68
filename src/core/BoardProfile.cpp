// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/BoardProfile.h"

#include "core/BoundedRead.h"
#include "core/DurableFile.h"
#include "core/LocalText.h"
#include "core/ValueArgument.h"

#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A profile is a few hundred bytes; anything far beyond is not one, and is not read whole.
constexpr qint64 MaxFileSize = 64 * 1024;
// A quoted piece of the user's line in a message stays short enough to read on one line.
constexpr qsizetype MaxQuoted = 40;

// Sections and keys are matched exactly, case included. boardProfileText reuses the key constants
// but writes the section headings out as literals, so renaming a section means changing both
// places.
const QString VoiesSection = QStringLiteral("voies");
const QString GroupesSection = QStringLiteral("groupes");
const QString SecuriteSection = QStringLiteral("securite");
const QString DeadTimeKey = QStringLiteral("temps_mort");
const QString MaxOnPrefix = QStringLiteral("duree_max_");
const QString StartKey = QStringLiteral("depart");
const QString SafeKey = QStringLiteral("repli");

// A character that acts rather than shows: the C0 and C1 controls and DEL, and the invisible
// ones that reorder or join what surrounds them (a right-to-left override would make a name, or
// a message quoting it, read otherwise than it is).
bool isControl(char32_t c) {
    // Covers 0x00 to 0x1F and 0x7F to 0x9F. The category test below catches the rest, such as
    // U+00AD, the soft hyphen, or U+202E.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Format || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// The user's text inside a message: a control character would act on the terminal that shows
// it, so it is written as its code (\x1b, \u202e); a very long text is cut.
QString shown(const QString& text) {
    QString out;
    // Goes by code points rather than UTF-16 units, so a character outside the basic plane is
    // tested and copied whole.
    for (const char32_t c : text.toUcs4()) {
        if (isControl(c) && c <= 0xFF)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (isControl(c))
            out += c <= 0xFFFF ? QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'))
                               : QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
        // Tested after a whole character or escape has been added, so an escape is never cut in
        // half. The text may therefore run a few units past MaxQuoted before the ellipsis.
        if (out.size() > MaxQuoted) {
            out += QStringLiteral("…");
            break;
        }
    }
    return out;
}

QString quoted(const QString& text) {
    return QStringLiteral("« %1 »").arg(shown(text));
}

// Only 0 to 9 count: QChar::isDigit would also accept the digits of other scripts. An empty text
// is no number.
bool isAsciiDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A channel number 1..10 written in decimal; 0 for anything else.
int channelNumber(const QString& text) {
    // Two digits at most keeps toInt far from overflow. A leading zero passes, so "07" is channel
    // 7, while "00" and "11" give 0.
    if (!isAsciiDigits(text) || text.size() > 2)
        return 0;
    const int n = text.toInt();
    return n >= 1 && n <= BoardProfile::ChannelCount ? n : 0;
}

// Two wordings for one refusal: "12" is a number without a channel, while "x" is no number at all.
// Digits need no quoting, as they cannot hold a control character.
QString noSuchChannel(const QString& text) {
    return isAsciiDigits(text)
               ? QStringLiteral("la voie %1 n'existe pas (1 à 10)").arg(text)
               : QStringLiteral("%1 n'est pas un numéro de voie (1 à 10)").arg(quoted(text));
}

// A whole number of milliseconds in low..high, written in decimal.
std::optional<int> milliseconds(const QString& text, int low, int high) {
    // Nine digits, at most 999,999,999, always fit an int, so toInt cannot fail here. Longer texts
    // are refused even when they are only leading zeros.
    if (!isAsciiDigits(text) || text.size() > 9)
        return std::nullopt;
    const int value = text.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

QString badMilliseconds(const QString& key, const QString& value, int low, int high) {
    return QStringLiteral("%1 %2 non valide : un nombre entier de millisecondes de %3 à %4")
        .arg(key, quoted(value))
        .arg(low)
        .arg(high);
}

// Holds the state of one reading: the profile being filled, the fault to report and what each line
// has already given. Nothing is reset between readings, so readBoardProfile makes a new Reader
// each time.
class Reader {
public:
    ProfileReading read(QByteArrayView bytes);

private:
    void readLine(const QString& line);
    void readSection(const QString& line);
    void readEntry(const QString& key, const QString& value);
    void readName(const QString& key, const QString& value);
    void readGroup(const QString& key, const QString& value);
    void readSafety(const QString& key, const QString& value);
    // `line`: where the value taken was given, for the faults found once the groups are known.
    void readValue(const QString& key, const QString& value, std::optional<OutputValue>& into,
                   int& line);
    void checkAgainstGroups(const QString& key, const std::optional<OutputValue>& value);
    // True when the key was given before in this section (and says so).
    bool givenBefore(const QString& what, const QString& key);
    void fail(const QString& what) { fail(lineNumber_, what); }
    void fail(int line, const QString& what) {
        if (!fault_ || line < fault_->line)
            fault_ = ProfileFault{line, what};
    }

    BoardProfile profile_;
    std::optional<ProfileFault> fault_;
    int lineNumber_ = 0;
    QString section_;
    // False before the first section, after a malformed heading and inside an unknown section.
    bool inKnownSection_ = false;
    // The section is part of the key, so a section opened twice in the file still shares its
    // entries and a repeat is caught.
    QHash<QString, int> keyLines_;     // "section/key" → its line
    QHash<QString, int> nameChannels_; // a channel name, folded → its channel
    QHash<QString, int> groupLines_;   // a group name, folded → its line
    // Indexed by channel - 1, like the profile's own arrays. Filled only for groups accepted
    // whole, and used with groupNameOf_ to say where a channel was taken.
    std::array<int, BoardProfile::ChannelCount> groupLineOf_{}; // 0: in no group yet
    std::array<QString, BoardProfile::ChannelCount> groupNameOf_;
    int startLine_ = 0;
    int safeLine_ = 0;
};

ProfileReading Reader::read(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3); // the mark some editors put first
    qsizetype start = 0;
    while (start < bytes.size()) {
        ++lineNumber_;
        // The bytes are split before decoding: in UTF-8 the byte of a line feed never occurs
        // inside a longer character.
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // The end is excluded and a carriage return before it dropped, so both line-ending styles
        // read alike. A last line without a line feed is read too.
        QByteArrayView raw = bytes.sliced(start, end - start);
        if (raw.endsWith('\r'))
            raw.chop(1);
        start = end + 1;
        // A new stateless decoder for each line: a sequence cut short at the end of the line is an
        // error there, and does not spill into the next line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The conversion to QString is what runs the decoder, so hasError() means something only
        // after it.
        const QString line = decoder.decode(raw);
        if (decoder.hasError()) {
            fail(QStringLiteral("le texte n'est pas de l'UTF-8"));
            continue;
        }
        readLine(line);
    }
    // Must follow the whole loop: a group declared below [securite] still binds these values.
    checkAgainstGroups(StartKey, profile_.startValue);
    checkAgainstGroups(SafeKey, profile_.safeValue);
    // One fault discards everything read, so a caller never gets a profile missing some of its
    // limits or groups.
    if (fault_)
        return {BoardProfile(), fault_};
    return {profile_, std::nullopt};
}

void Reader::readLine(const QString& text) {
    const QString line = text.trimmed();
    // A comment takes a whole line. After a value, ';' or '#' is part of that value.
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
        return;
    if (line.startsWith(u'[')) {
        readSection(line);
        return;
    }
    // Split at the first '=', so a channel name may contain one: "1=a=b" names channel 1 "a=b".
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
        fail(QStringLiteral("%1 n'est ni une section [nom], ni une clé=valeur, ni un commentaire")
                 .arg(quoted(line)));
        return;
    }
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (section_.isNull()) {
        fail(QStringLiteral("%1 vient avant toute section ([voies], [groupes] ou [securite])")
                 .arg(quoted(key)));
        return;
    }
    // The heading of an unknown section was already reported, so its entries are passed over
    // without being judged.
    if (inKnownSection_)
        readEntry(key, value);
}

void Reader::readSection(const QString& line) {
    if (!line.endsWith(u']')) {
        fail(QStringLiteral("%1 : le crochet fermant manque").arg(quoted(line)));
        // A null section makes the entries below fail as coming before any section, but the fault
        // on this earlier line is the one reported.
        section_ = QString();
        inKnownSection_ = false;
        return;
    }
    section_ = line.mid(1, line.size() - 2).trimmed();
    inKnownSection_ =
        section_ == VoiesSection || section_ == GroupesSection || section_ == SecuriteSection;
    if (!inKnownSection_)
        fail(QStringLiteral("section [%1] inconnue (voies, groupes ou securite)")
                 .arg(shown(section_)));
}

bool Reader::givenBefore(const QString& what, const QString& key) {
    // The key must come in its canonical form, as the callers give it, or two spellings of one
    // channel would pass as two entries.
    const QString id = section_ + u'/' + key;
    if (const auto it = keyLines_.constFind(id); it != keyLines_.cend()) {
        fail(QStringLiteral("%1 est déjà donné ligne %2").arg(what).arg(*it));
        return true;
    }
    keyLines_.insert(id, lineNumber_);
    return false;
}

void Reader::readEntry(const QString& key, const QString& value) {
    // The last branch takes [securite] without testing it: readLine calls this only in one of the
    // three known sections.
    if (section_ == VoiesSection)
        readName(key, value);
    else if (section_ == GroupesSection)
        readGroup(key, value);
    else
        readSafety(key, value);
}

void Reader::readName(const QString& key, const QString& value) {
    const int channel = channelNumber(key);
    if (channel == 0) {
        fail(isAsciiDigits(key)
                 ? noSuchChannel(key)
                 : QStringLiteral("clé %1 inconnue dans [voies] : un numéro de voie (1 à 10)")
                       .arg(quoted(key)));
        return;
    }
    // Checked under the number rather than the key as typed, so "1" and "01" are the same entry.
    // This comes before the empty-value test: an empty name still uses up the channel's line.
    if (givenBefore(QStringLiteral("le nom de la voie %1").arg(channel), QString::number(channel)))
        return;
    if (value.isEmpty())
        return; // a channel left without a name, as in the default profile
    if (const QString fault = channelNameFault(value); !fault.isEmpty()) {
        fail(QStringLiteral("voie %1 : %2").arg(channel).arg(fault));
        return;
    }
    // channelOf ignores case when it looks a name up, so "Pompe" and "POMPE" on two channels would
    // leave the second out of reach.
    const QString folded = value.toCaseFolded();
    if (const auto it = nameChannels_.constFind(folded); it != nameChannels_.cend()) {
        fail(QStringLiteral("le nom %1 est déjà celui de la voie %2").arg(quoted(value)).arg(*it));
        return;
    }
    nameChannels_.insert(folded, channel);
    profile_.names[std::size_t(channel - 1)] = value;
}

void Reader::readGroup(const QString& key, const QString& value) {
    if (const QString fault = groupNameFault(key); !fault.isEmpty()) {
        fail(fault);
        return;
    }
    const QString folded = key.toCaseFolded();
    if (const auto it = groupLines_.constFind(folded); it != groupLines_.cend()) {
        fail(QStringLiteral("le groupe %1 est déjà donné ligne %2").arg(quoted(key)).arg(*it));
        return;
    }
    // Recorded before the channels are checked, so a group refused for its list still holds its
    // name.
    groupLines_.insert(folded, lineNumber_);

    // Built apart and added only once the whole list is accepted. An early return leaves neither a
    // partial group nor channels marked as taken.
    BoardProfile::Group group{key, 0};
    int count = 0;
    // An empty value or a stray comma gives an empty item, which channelNumber turns into 0 and so
    // refuses.
    for (const QString& item : value.split(u',')) {
        const QString text = item.trimmed();
        const int channel = channelNumber(text);
        if (channel == 0) {
            fail(noSuchChannel(text));
            return;
        }
        if (group.channels & BoardProfile::bitOf(channel)) {
            fail(QStringLiteral("la voie %1 est donnée deux fois").arg(channel));
            return;
        }
        const std::size_t index = std::size_t(channel - 1);
        if (groupLineOf_[index] != 0) {
            fail(QStringLiteral("la voie %1 est déjà dans le groupe %2 (ligne %3)")
                     .arg(channel)
                     .arg(quoted(groupNameOf_[index]))
                     .arg(groupLineOf_[index]));
            return;
        }
        group.channels |= BoardProfile::bitOf(channel);
        ++count;
    }
    // A group of one guards nothing: most likely a channel was left out by mistake.
    if (count < 2) {
        fail(QStringLiteral("le groupe %1 doit compter au moins deux voies").arg(quoted(key)));
        return;
    }
    for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel) {
        if (group.channels & BoardProfile::bitOf(channel)) {
            groupLineOf_[std::size_t(channel - 1)] = lineNumber_;
            groupNameOf_[std::size_t(channel - 1)] = key;
        }
    }
    profile_.groups.push_back(group);
}

void Reader::readSafety(const QString& key, const QString& value) {
    if (key == DeadTimeKey) {
        if (givenBefore(key, key))
            return;
        // Zero is allowed here and means no dead time, whereas a maximum on-time below starts at
        // 1: a channel without a limit leaves its key out.
        if (const auto ms = milliseconds(value, 0, BoardProfile::MaxDeadTime))
            profile_.deadTime = *ms;
        else
            fail(badMilliseconds(key, value, 0, BoardProfile::MaxDeadTime));
    } else if (key.startsWith(MaxOnPrefix)) {
        const QString number = key.mid(MaxOnPrefix.size());
        const int channel = channelNumber(number);
        if (channel == 0) {
            fail(isAsciiDigits(number)
                     ? noSuchChannel(number)
                     : QStringLiteral("clé %1 inconnue dans [securite] : duree_max_ suivi d'un "
                                      "numéro de voie (1 à 10)")
                           .arg(quoted(key)));
            return;
        }
        // Rebuilt from the number, so that duree_max_3 and duree_max_03 count as one key given
        // twice.
        const QString canonical = MaxOnPrefix + QString::number(channel);
        if (givenBefore(canonical, canonical))
            return;
        if (const auto ms = milliseconds(value, 1, BoardProfile::MaxOnTimeLimit))
            profile_.maxOnTime[std::size_t(channel - 1)] = *ms;
        else
            fail(badMilliseconds(key, value, 1, BoardProfile::MaxOnTimeLimit));
    } else if (key == StartKey) {
        readValue(key, value, profile_.startValue, startLine_);
    } else if (key == SafeKey) {
        readValue(key, value, profile_.safeValue, safeLine_);
    } else {
        fail(QStringLiteral("clé %1 inconnue dans [securite] (temps_mort, duree_max_1 à "
                            "duree_max_10, depart, repli)")
                 .arg(quoted(key)));
    }
}

void Reader::readValue(const QString& key, const QString& value, std::optional<OutputValue>& into,
                       int& line) {
    if (givenBefore(key, key))
        return;
    // Noted before parsing. If the value is refused, `into` stays empty and checkAgainstGroups
    // passes over it, so the line is used only with a value that was read.
    line = lineNumber_;
    if (const auto parsed = parseValueArgument(value))
        into = *parsed;
    else
        fail(QStringLiteral("%1 : %2").arg(key, refusedValueText(shown(value))));
}

// The groups may come after the values in the file, so the values are held to them at the end,
// and the fault is given at the value's own line.
void Reader::checkAgainstGroups(const QString& key, const std::optional<OutputValue>& value) {
    if (!value)
        return;
    if (const QString refusal = profile_.wholeValueRefusal(*value); !refusal.isEmpty())
        fail(key == StartKey ? startLine_ : safeLine_, QStringLiteral("%1 : %2").arg(key, refusal));
}

// Makes the folders down to `folder` that are not there yet.
int makeFolders(const QByteArray& folder) {
    // Starts at index 1 to skip the root slash. "/a/b/c" makes "/a", then "/a/b", and the last
    // turn, with no slash left, makes the whole path and stops. An empty folder makes nothing.
    for (qsizetype slash = folder.indexOf('/', 1); slash != -1 || !folder.isEmpty();
         slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash == -1 ? folder : folder.left(slash);
        // EEXIST is the usual case for the upper folders. It does not prove the entry is a folder:
        // if it is a plain file, the step that next goes through it fails with its own error. The
        // umask narrows 0777.
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (slash == -1)
            break;
    }
    return 0;
}

} // namespace

// The first match is enough because the reader puts a channel in one group at most. The pointer
// leads into `groups` and holds only while that list is unchanged; it is null for a channel in no
// group.
const BoardProfile::Group* BoardProfile::groupOf(int channel) const {
    for (const Group& group : groups)
        if (group.channels & bitOf(channel))
            return &group;
    return nullptr;
}

int BoardProfile::channelOf(const QString& text) const {
    // The number is tried first. No accepted name is made of digits alone, so this cannot hide a
    // named channel.
    if (const int channel = channelNumber(text.trimmed()))
        return channel;
    const QString folded = text.trimmed().toCaseFolded();
    for (int channel = 1; channel <= ChannelCount; ++channel) {
        const QString& name = names[std::size_t(channel - 1)];
        // Unnamed channels are passed over, otherwise an empty text would match the first of them.
        if (!name.isEmpty() && name.toCaseFolded() == folded)
            return channel;
    }
    return 0;
}

QString BoardProfile::channelLabel(int channel) const {
    // No range check here: the channel must be 1 to ChannelCount, so a 0 from channelOf has to be
    // dealt with before the call.
    const QString& name = names[std::size_t(channel - 1)];
    return name.isEmpty() ? QStringLiteral("Voie %1").arg(channel)
                          : QStringLiteral("Voie %1 (%2)").arg(channel).arg(name);
}

std::optional<std::pair<int, int>> BoardProfile::sameGroupPair(OutputValue value) const {
    for (const Group& group : groups) {
        // Starts afresh for each group, since channels of different groups may be on together.
        // With a group of 2, 5 and 7, a value with 5 and 7 on gives the pair (5, 7); with only 5
        // on, it gives nothing.
        int first = 0;
        for (int channel = 1; channel <= ChannelCount; ++channel) {
            if (!(group.channels & value & bitOf(channel)))
                continue;
            if (first != 0)
                return std::pair{first, channel};
            first = channel;
        }
    }
    return std::nullopt;
}

// An empty text means the value is accepted. The reader uses this too, so values in the file are
// held to the same rule and wording.
QString BoardProfile::wholeValueRefusal(OutputValue value) const {
    const auto pair = sameGroupPair(value);
    return pair ? sameGroupText(pair->first, pair->second) : QString();
}

QString sameGroupText(int first, int second) {
    return QStringLiteral("Voie %1 et Voie %2 sont du même groupe").arg(first).arg(second);
}

QString ProfileFault::text() const {
    return line > 0 ? QStringLiteral("ligne %1 : %2").arg(line).arg(what) : what;
}

ProfileReading readBoardProfile(QByteArrayView bytes) {
    return Reader().read(bytes);
}

// Writes the form the reader accepts, in a fixed order. Comments are not held in a BoardProfile,
// so saving over a file edited by hand loses them.
QByteArray boardProfileText(const BoardProfile& profile) {
    QString text = QStringLiteral("[voies]\n");
    for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel)
        if (const QString& name = profile.names[std::size_t(channel - 1)]; !name.isEmpty())
            text += QStringLiteral("%1=%2\n").arg(channel).arg(name);
    text += QStringLiteral("\n[groupes]\n");
    for (const BoardProfile::Group& group : profile.groups) {
        QStringList channels;
        for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel)
            if (group.channels & BoardProfile::bitOf(channel))
                channels << QString::number(channel);
        text += QStringLiteral("%1=%2\n").arg(group.name, channels.join(u','));
    }
    // The dead time is always written, even at 0; the limits and values below appear only when
    // set, so that reading back leaves them unset as well.
    text += QStringLiteral("\n[securite]\n%1=%2\n").arg(DeadTimeKey).arg(profile.deadTime);
    for (int channel = 1; channel <= BoardProfile::ChannelCount; ++channel)
        if (const auto ms = profile.maxOnTime[std::size_t(channel - 1)])
            text += QStringLiteral("%1%2=%3\n").arg(MaxOnPrefix).arg(channel).arg(*ms);
    if (profile.startValue)
        text += QStringLiteral("%1=%2\n").arg(StartKey, outputValueText(*profile.startValue));
    if (profile.safeValue)
        text += QStringLiteral("%1=%2\n").arg(SafeKey, outputValueText(*profile.safeValue));
    return text.toUtf8();
}

// Returns the reason for refusal, or an empty text for a good name. Control characters are looked
// for first, then length, counted in code points so that an emoji of one code point counts as one.
QString channelNameFault(const QString& name) {
    const QList<uint> characters = name.toUcs4();
    for (const uint c : characters)
        if (isControl(c))
            return QStringLiteral("le nom contient un caractère de contrôle ou invisible");
    if (characters.size() > BoardProfile::MaxNameLength)
        return QStringLiteral("le nom %1 dépasse %2 caractères")
            .arg(quoted(name))
            .arg(BoardProfile::MaxNameLength);
    // The reader trims values and passes over empty ones before it calls this, so this test
    // matters to callers that hand a name over directly.
    if (name != name.trimmed() || name.isEmpty())
        return QStringLiteral("le nom ne peut ni être vide, ni commencer ou finir par une espace");
    // A channel is given by its number or its name: a name that is a number would be taken
    // for another channel.
    if (isAsciiDigits(name))
        return QStringLiteral("le nom %1 se confondrait avec un numéro de voie").arg(quoted(name));
    // A half of a surrogate pair, which a widget may hand over, is no character to write.
    const bool nonCharacter = std::any_of(characters.begin(), characters.end(),
                                          [](uint c) { return QChar::isNonCharacter(c); });
    // The original string is tested because toUcs4 has already replaced a lone surrogate with
    // U+FFFD, which is a valid character and would pass.
    if (!QStringView(name).isValidUtf16() || nonCharacter)
        return QStringLiteral("le nom %1 contient un caractère non valide").arg(quoted(name));
    return {};
}

QString groupNameFault(const QString& name) {
    const QString rule = QStringLiteral("nom de groupe %1 non valide : lettres, chiffres, espaces, "
                                        "_ et -, %2 caractères au plus")
                             .arg(quoted(name))
                             .arg(BoardProfile::MaxNameLength);
    const QList<uint> characters = name.toUcs4();
    if (characters.isEmpty() || characters.size() > BoardProfile::MaxNameLength ||
        name != name.trimmed())
        return rule;
    for (const uint c : characters) {
        // Besides being readable, this keeps out '=', '[', '#' and ';', any of which could make
        // the written line read back as something else. Control characters fail it as well.
        if (!(QChar::isLetterOrNumber(c) || c == ' ' || c == '_' || c == '-'))
            return rule;
    }
    return {};
}

QString defaultBoardProfilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ondavel/profil.ini");
}

// The outcomes differ for the caller: Absent is no error and has systemError 0, Unreadable carries
// an errno, and Refused carries a fault in the text. The profile is taken from the file only when
// it could be read.
ProfileLoad loadBoardProfile(const QString& path) {
    ProfileLoad load;
    const int fd = ::open(toLocalBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd == -1) {
        load.systemError = errno;
        load.outcome =
            errno == ENOENT ? ProfileLoad::Outcome::Absent : ProfileLoad::Outcome::Unreadable;
        if (errno == ENOENT)
            load.systemError = 0;
        return load;
    }
    QByteArray bytes;
    struct stat info {};
    // A folder can be opened read-only, so it is told apart here. If fstat itself fails, the read
    // is still tried and gives its own error.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
        load.systemError = EISDIR;
    else
        load.systemError = readUpTo(fd, MaxFileSize, bytes);
    ::close(fd);
    if (load.systemError != 0) {
        load.outcome = ProfileLoad::Outcome::Unreadable;
        return load;
    }
    // Judged on the bytes read rather than the size the system states, so it holds for a pipe too.
    // Exactly 65,536 bytes are still accepted.
    if (bytes.size() > MaxFileSize) {
        load.outcome = ProfileLoad::Outcome::Refused;
        load.fault =
            ProfileFault{0, QStringLiteral("le fichier dépasse %1 octets : ce n'est pas un profil")
                                .arg(MaxFileSize)};
        return load;
    }
    ProfileReading reading = readBoardProfile(bytes);
    load.fault = reading.fault;
    load.profile = reading.profile;
    load.outcome = reading.fault ? ProfileLoad::Outcome::Refused : ProfileLoad::Outcome::Loaded;
    return load;
}

ProfileLoad loadProgramProfile(const std::optional<QString>& given) {
    ProfileLoad load = loadBoardProfile(given.value_or(defaultBoardProfilePath()));
    // A missing default file is normal, as the user may never have made one. A file asked for by
    // name must exist, so its absence becomes an error with ENOENT put back.
    if (given && load.outcome == ProfileLoad::Outcome::Absent) {
        load.outcome = ProfileLoad::Outcome::Unreadable;
        load.systemError = ENOENT;
    }
    return load;
}

int saveBoardProfile(const QString& path, const BoardProfile& profile) {
    const QByteArray text = boardProfileText(profile);
    // What the program writes, it must read back as the same profile; a name it could not
    // is refused here rather than found at the next start.
    const ProfileReading back = readBoardProfile(text);
    // Returns before any folder is made or file opened, so a refused profile leaves the one on
    // disk untouched. The comparison also catches text that reads without fault but gives
    // different content.
    if (back.fault || !(back.profile == profile))
        return EINVAL;
    const QByteArray local = toLocalBytes(path);
    // A bare file name, or a file directly under the root, has no folder to make.
    if (const qsizetype slash = local.lastIndexOf('/'); slash > 0)
        if (const int error = makeFolders(local.left(slash)))
            return error;
    DurableFile file(path);
    // The steps stop at the first that fails, and its error is returned; 0 is returned only once
    // commit() has succeeded.
    if (!file.open() || !file.write(text) || !file.commit())
        return file.systemError();
    return 0;
}
