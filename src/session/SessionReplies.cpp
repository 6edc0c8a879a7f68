// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/SessionReplies.h"

#include "core/LocalText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Text in JSON's quotes, escaped as JSON wants it.
QByteArray jsonString(const QString& text) {
    // QJsonDocument takes an array or an object at its top, so the text travels as the only
    // element of an array and the two brackets are cut off afterwards: ["a"] gives "a", quotes
    // kept.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Two hexadecimal digits, padded with a zero: 7 gives \x07.
QString byteEscape(unsigned byte) {
    return QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

} // namespace

QString visibleText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The second range, 0x80 to 0x9f, holds control characters too: some terminals take U+009B
        // alone as the start of an escape sequence.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
            shown += byteEscape(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A valid pair is copied whole; the increment steps over its low half, which the next
            // turn would otherwise take for a lone surrogate.
            shown += text[i];
            shown += text[++i];
        } else if (c >= StrayByteBase + 0x80 && c <= StrayByteBase + 0xff) {
            // Taking the base away gives back the byte: StrayByteBase + 0xe9 is shown as \xe9.
            shown += byteEscape(c - StrayByteBase);
        } else if (QChar::isSurrogate(c)) {
            shown += QChar(QChar::ReplacementCharacter);
        } else {
            shown += text[i];
        }
    }
    return shown;
}

QByteArray SessionReplies::ok() const {
    return json_ ? QByteArrayLiteral(R"({"ok": true})") : QByteArrayLiteral("ok");
}

QByteArray SessionReplies::ok(OutputValue value) const {
    const QByteArray text = outputValueText(value).toLatin1();
    return json_ ? R"({"ok": true, "value": ")" + text + R"("})" : "ok " + text;
}

QByteArray SessionReplies::unknown() const {
    return json_ ? QByteArrayLiteral(R"({"ok": true, "value": null})")
                 : QByteArrayLiteral("inconnu");
}

QByteArray SessionReplies::error(int code, const QString& text) const {
    // Made visible before it is quoted: a line feed becomes \x0a, so a plain answer stays on one
    // line, and jsonString then doubles the backslash, which a JSON parser turns back into \x0a.
    const QString shown = visibleText(text);
    return json_ ? R"({"ok": false, "code": )" + QByteArray::number(code) + R"(, "error": )" +
                       jsonString(shown) + "}"
                 : "erreur " + QByteArray::number(code) + ' ' + shown.toUtf8();
}
