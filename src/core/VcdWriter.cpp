// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/VcdWriter.h"

#include "core/Version.h"

#include <algorithm>
#include <utility>

namespace {

// One printable character per wire, from '!': the shortest identifiers there are.
char identifierOf(int channel) {
    return char('!' + channel);
}

constexpr char AnswerIdentifier = '!' + VcdWriter::ChannelCount;
constexpr char AnswerWireName[] = "reponse";

bool isWireCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

QByteArray timeLine(qint64 us) {
    return '#' + QByteArray::number(us) + '\n';
}

// Letters and signs that no decomposition brings back to ASCII, as a bench writes them.
struct Spelling {
    char32_t character;
    const char* ascii;
};
constexpr Spelling Spellings[] = {
    {U'ß', "ss"},  {U'Æ', "AE"}, {U'æ', "ae"},  {U'Œ', "OE"}, {U'œ', "oe"},  {U'Ø', "O"},
    {U'ø', "o"},   {U'Ł', "L"},  {U'ł', "l"},   {U'Đ', "D"},  {U'đ', "d"},   {U'Ð', "D"},
    {U'ð', "d"},   {U'Þ', "TH"}, {U'þ', "th"},  {U'ı', "i"},  {U'€', "EUR"}, {U'£', "GBP"},
    {U'°', "deg"}, {U'μ', "u"},  {U'Ω', "Ohm"},
};

// The ASCII of one character of a decomposed name: itself, its usual spelling, or its code
// ("U03B1") for a letter of another script, so that no letter of a name is ever lost; empty
// for what separates words.
QByteArray asciiOf(char32_t c) {
    if (c < 0x80)
        return c != U'_' && isWireCharacter(QChar(c)) ? QByteArray(1, char(c)) : QByteArray();
    for (const Spelling& spelling : Spellings) {
        if (c == spelling.character)
            return spelling.ascii;
    }
    if (QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Symbol_Currency)
        return 'U' + QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
    return {};
}

} // namespace

QByteArray vcdWireName(const QString& name, int channel) {
    // Decomposed, "é" is "e" and a combining accent, which is left out.
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    // Every wire begins with its channel's number: no two are ever alike, and a reader that
    // lists them by name lists them in order of their channels.
    QByteArray wire = "Voie_" + QByteArray::number(channel);
    QByteArray word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            wire += '_' + word;
        word.clear();
    };
    for (const char32_t c : decomposed.toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        const QByteArray ascii = asciiOf(c);
        if (ascii.isEmpty())
            endWord();
        else
            word += ascii;
    }
    endWord();
    return wire;
}

VcdWriter::VcdWriter(const Header& header, OutputValue initial)
    : levels_(initial & MaxOutputValue), answerWire_(header.answerWire) {
    text_ += "$date " + header.date.toUTC().toString(Qt::ISODate).toLatin1() + " $end\n";
    text_ += "$version Ondavel " ONDAVEL_VERSION " $end\n";
    text_ += "$timescale 1 us $end\n";
    text_ += "$scope module ondavel $end\n";
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const QByteArray wire = vcdWireName(header.names[std::size_t(channel)], channel + 1);
        text_ += QByteArray("$var wire 1 ") + identifierOf(channel) + ' ' + wire + " $end\n";
    }
    if (answerWire_)
        text_ += QByteArray("$var wire 1 ") + AnswerIdentifier + ' ' + AnswerWireName + " $end\n";
    text_ += "$upscope $end\n$enddefinitions $end\n";
    dumpPending_ = true;
}

void VcdWriter::writeDump() {
    text_ += "#0\n$dumpvars\n";
    for (int channel = 0; channel < ChannelCount; ++channel)
        text_ += QByteArray(1, (levels_ >> channel) & 1 ? '1' : '0') + identifierOf(channel) + '\n';
    if (answerWire_)
        text_ += QByteArray(1, answerHigh_ ? '1' : '0') + AnswerIdentifier + '\n';
    text_ += "$end\n";
    dumpPending_ = false;
}

void VcdWriter::writeChange(qint64 us, char level, char identifier) {
    // A change at time 0 before the levels were handed over is a level of time 0: one value per
    // wire there, which every reader takes.
    if (dumpPending_) {
        if (us <= 0)
            return;
        writeDump();
    }
    if (us > lastTime_) {
        text_ += timeLine(us);
        lastTime_ = us;
    }
    text_ += level;
    text_ += identifier;
    text_ += '\n';
}

void VcdWriter::lowerAnswer(qint64 us) {
    writeChange(us, '0', AnswerIdentifier);
    answerHigh_ = false;
}

void VcdWriter::frame(qint64 us, OutputValue value) {
    if (finished_)
        return;
    us = std::max(us, lastTime_);
    // The answer's pulse ends at the next frame, which it belongs to no more; never at its own
    // rise, where it would not show.
    if (answerHigh_) {
        answerFallDue_ = std::max(std::min(answerFallDue_, us), answerRise_ + 1);
        if (answerFallDue_ <= us)
            lowerAnswer(answerFallDue_);
    }
    value &= MaxOutputValue;
    const OutputValue changed = value ^ levels_;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if ((changed >> channel) & 1)
            writeChange(us, (value >> channel) & 1 ? '1' : '0', identifierOf(channel));
    }
    levels_ = value;
}

void VcdWriter::answer(qint64 us) {
    if (finished_ || !answerWire_)
        return;
    us = std::max(us, lastTime_);
    if (answerHigh_) {
        // Down at least 1 µs before it rises again, where there is room for it.
        answerFallDue_ = std::max(std::min(answerFallDue_, us - 1), answerRise_ + 1);
        if (answerFallDue_ < us)
            lowerAnswer(answerFallDue_);
    }
    if (!answerHigh_) {
        writeChange(us, '1', AnswerIdentifier);
        answerHigh_ = true;
    }
    answerRise_ = us;
    answerFallDue_ = us + AnswerPulseUs;
}

QByteArray VcdWriter::commentLine(qint64 us, const QString& text) {
    // ASCII like the rest of the file: accents dropped, a '$' (which could close the comment
    // early) or a line end (which would split it) a space, anything else '?'.
    QByteArray plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'$')
            plain += char(c.unicode());
        else if (c.isSpace() || c.unicode() < 0x20 || c == u'$')
            plain += ' ';
        else
            plain += '?';
    }
    return "$comment " + QByteArray::number(us) + " us : " + plain.simplified() + " $end\n";
}

void VcdWriter::fault(qint64 us, const QString& text) {
    const QByteArray line = commentLine(std::max<qint64>(us, 0), text);
    if (finished_)
        text_ += line;
    else
        comments_ << line;
}

void VcdWriter::finish(qint64 us) {
    if (finished_)
        return;
    us = std::max(us, lastTime_ + 1);
    if (dumpPending_)
        writeDump();
    // The answer wire ends low, as the line is once its pulse is over: cut at the closing time
    // if need be.
    if (answerHigh_)
        lowerAnswer(std::min(answerFallDue_, us));
    if (us > lastTime_) {
        text_ += timeLine(us);
        lastTime_ = us;
    }
    for (const QByteArray& line : std::as_const(comments_))
        text_ += line;
    comments_.clear();
    finished_ = true;
}

QByteArray VcdWriter::take() {
    if (dumpPending_)
        writeDump();
    return std::exchange(text_, QByteArray());
}

QByteArray plannedVcd(const std::vector<StepTable::Step>& steps, int stepMs,
                      const VcdWriter::ChannelNames& names, const QDateTime& date) {
    const qint64 stepUs = qint64(stepMs) * 1000;
    VcdWriter writer({names, false, date}, steps.empty() ? 0 : valueOfStep(steps.front()));
    for (std::size_t k = 1; k < steps.size(); ++k)
        writer.frame(qint64(k) * stepUs, valueOfStep(steps[k]));
    writer.finish(qint64(steps.size()) * stepUs);
    return writer.take();
}
