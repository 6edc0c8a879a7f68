// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/SessionWords.h"

// Walks the line once and gathers the current word piece by piece; only a blank outside quotes, or
// the end of the line, closes it. Quoted and escaped pieces join the word they touch, so a'b c'd
// gives the single word "ab cd". A quote left open refuses the whole line, and the words already
// cut are dropped.
SessionWords splitSessionLine(const QString& line) {
    SessionWords result;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t') {
            if (inWord)
                result.words << word;
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the quotes are read, so that '' counts as an empty word instead of vanishing.
        inWord = true;
        if (c == u'\\') {
            if (i + 1 < line.size())
                word += line[++i];
            continue;
        }
        if (c == u'\'' || c == u'"') {
            const qsizetype close = [&] {
                for (qsizetype j = i + 1; j < line.size(); ++j) {
                    if (line[j] == c)
                        return j;
                    // The character after a backslash is stepped over, so \" does not close the
                    // quotes.
                    if (c == u'"' && line[j] == u'\\')
                        ++j;
                }
                return qsizetype(-1);
            }();
            if (close < 0) {
                result.refusal = QStringLiteral("guillemet %1 non fermé").arg(c);
                result.words.clear();
                return result;
            }
            for (qsizetype j = i + 1; j < close; ++j) {
                // Inside double quotes a backslash keeps its meaning before " and \ only.
                if (c == u'"' && line[j] == u'\\' && (line[j + 1] == u'"' || line[j + 1] == u'\\'))
                    ++j;
                word += line[j];
            }
            // The loop's own increment then moves past the closing quote.
            i = close;
            continue;
        }
        word += c;
    }
    if (inWord)
        result.words << word;
    return result;
}
