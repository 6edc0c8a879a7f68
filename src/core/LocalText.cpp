// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/LocalText.h"

namespace {

// Converts between system bytes and QString without losing a byte. Decoding asks sequenceAt() for
// the well-formed sequence at each position and, where there is none, stores that one byte as a
// lone low surrogate. Encoding recognises those surrogates and writes the bare byte back, while
// everything else goes through appendUtf8(). The two directions must agree on StrayByteBase and on
// the range isStrayByte() tests.
bool isContinuation(uchar byte, uchar low = 0x80, uchar high = 0xBF) {
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at `at` and its code point, or 0: the table of
// well-formed sequences in the Unicode standard, which leaves out overlong forms, surrogates and
// code points past U+10FFFF.
int sequenceAt(QByteArrayView bytes, qsizetype at, char32_t& codePoint) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the input is rejected without a separate length check.
    const auto byteAt = [&](qsizetype index) {
        return index < bytes.size() ? uchar(bytes[index]) : uchar(0);
    };
    const uchar lead = byteAt(at);
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte under A0 would make an overlong form; after ED, one above 9F
        // would make a surrogate. So ED B2 80, which would spell U+DC80, decodes as three stray
        // bytes and is never confused with a single stray 80.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!isContinuation(byteAt(at + 1), low, high))
        return 0;
    // The mask keeps the payload bits of the lead: 1F, 0F or 07 for a length of 2, 3 or 4. For C3
    // A9, C3 gives 3, then 3 shifted by 6 plus 29 gives E9, the letter é.
    codePoint = lead & (0x7F >> length);
    for (int index = 1; index < length; ++index) {
        const uchar byte = byteAt(at + index);
        if (!isContinuation(byte))
            return 0;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return length;
}

void appendUtf8(QByteArray& bytes, char32_t codePoint) {
    if (codePoint < 0x80) {
        bytes += char(codePoint);
    } else if (codePoint < 0x800) {
        bytes += char(0xC0 | (codePoint >> 6));
        bytes += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += char(0xE0 | (codePoint >> 12));
        bytes += char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += char(0x80 | (codePoint & 0x3F));
    } else {
        bytes += char(0xF0 | (codePoint >> 18));
        bytes += char(0x80 | ((codePoint >> 12) & 0x3F));
        bytes += char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += char(0x80 | (codePoint & 0x3F));
    }
}

// Whether the character stands for a stray byte.
bool isStrayByte(QChar character) {
    return character.unicode() >= StrayByteBase + 0x80 &&
           character.unicode() <= StrayByteBase + 0xFF;
}

} // namespace

QString fromLocalBytes(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const uchar lead = uchar(bytes[at]);
        char32_t codePoint = lead;
        const int length = lead < 0x80 ? 1 : sequenceAt(bytes, at, codePoint);
        // Only the lead is consumed, so the bytes after it are decoded afresh: E9 2E gives U+DCE9
        // and then a plain full stop.
        if (length == 0) {
            text += QChar(char16_t(StrayByteBase + lead));
            ++at;
            continue;
        }
        text += QStringView(QChar::fromUcs4(codePoint));
        at += length;
    }
    return text;
}

QByteArray toLocalBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar character = text[at];
        // Pairs come before stray bytes, because the low half of a real pair can lie in the same
        // range: U+10080 is D800 DC80.
        if (character.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(character, text[at + 1]));
            ++at;
        } else if (isStrayByte(character)) {
            bytes += char(character.unicode() - StrayByteBase);
        } else if (character.isSurrogate()) {
            // Never made by fromLocalBytes; written as Qt writes it in a file name.
            appendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            appendUtf8(bytes, character.unicode());
        }
    }
    return bytes;
}
