// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/SequenceRefusalText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

using SequenceFile::Verdict;

namespace {

// A printable character between guillemets, any other byte by its code.
QString byteText(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    if (code > 0x20 && code < 0x7F)
        return QStringLiteral("« %1 »").arg(QLatin1Char(byte));
    return QStringLiteral("l'octet 0x%1")
        .arg(QString::number(code, 16).toUpper().rightJustified(2, u'0'));
}

// A byte-order mark: an editor that saved the file as "Unicode".
bool startsWithByteOrderMark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

// Lines ended the Unix way, by an editor or a tool that writes no carriage return.
bool linesEndWithLineFeedOnly(QByteArrayView bytes) {
    return bytes.indexOf('\n') == StepTable::ChannelCount && !bytes.contains('\r');
}

// The line of the first step ended by a line feed without its carriage return (ten digits 0 or
// 1, then LF), 0 when there is none: a file edited here and there by a tool that writes lines
// the Unix way.
qsizetype lineOfLoneLineFeed(QByteArrayView bytes) {
    qsizetype line = 1;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        const QByteArrayView text = bytes.sliced(start, end - start);
        if (text.size() == StepTable::ChannelCount &&
            std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; }))
            return line;
        ++line;
        start = end + 1;
    }
    return 0;
}

QString sizeText(QByteArrayView bytes, qint64 declaredSize) {
    const qint64 size = declaredSize >= 0 ? declaredSize : bytes.size();
    if (size == 0)
        return QStringLiteral("fichier vide");
    if (size > SequenceFile::MaxSize)
        return (declaredSize >= 0
                    ? QStringLiteral("%1 octets, plus que %2 (%3 pas)").arg(size)
                    // Read to one byte past the limit, not to its end: its size is not known.
                    : QStringLiteral("plus de %1 octets (%2 pas)"))
            .arg(SequenceFile::MaxSize)
            .arg(StepTable::MaxSteps);
    return QStringLiteral("%1 octets, pas un multiple de %2 (une ligne de dix chiffres, "
                          "retour chariot et saut de ligne par pas)")
        .arg(size)
        .arg(SequenceFile::RecordSize);
}

QString contentText(QByteArrayView bytes, const SequenceFile::ReadResult& result) {
    const QString where = QStringLiteral("ligne %1, colonne %2 : ")
                              .arg(result.badOffset / SequenceFile::RecordSize + 1)
                              .arg(result.badOffset % SequenceFile::RecordSize + 1);
    const QString what = byteText(bytes[result.badOffset]);
    switch (result.verdict) {
    case Verdict::BadChannel:
        return where + QStringLiteral("%1 n'est ni 0 ni 1").arg(what);
    case Verdict::BadCarriageReturn:
        return where + QStringLiteral("%1 au lieu du retour chariot").arg(what);
    default:
        return where + QStringLiteral("%1 au lieu du saut de ligne").arg(what);
    }
}

} // namespace

QString sequenceRefusalText(QByteArrayView bytes, qint64 declaredSize,
                            const SequenceFile::ReadResult& result) {
    QString text;
    if (result.verdict == Verdict::Failed) {
        text = QStringLiteral("mémoire insuffisante pour lire le fichier");
    } else if (startsWithByteOrderMark(bytes)) {
        text = QStringLiteral("marque d'ordre des octets (BOM) en tête");
    } else if (linesEndWithLineFeedOnly(bytes)) {
        text = QStringLiteral("les lignes finissent par LF sans CR");
    } else {
        text = result.verdict == Verdict::WrongSize ? sizeText(bytes, declaredSize)
                                                    : contentText(bytes, result);
        if (const qsizetype line = lineOfLoneLineFeed(bytes))
            text += QStringLiteral(" ; la ligne %1 finit par LF sans CR").arg(line);
    }
    return text + QStringLiteral(" (%1)").arg(SequenceFile::refusalCaption(result.verdict));
}

CheckedSequence readCheckedSequence(const QString& path) {
    CheckedSequence checked;
    checked.result.verdict = Verdict::WrongSize;
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile()) {
        checked.refusal = QStringLiteral("pas un fichier ordinaire (Erreur 27)");
    } else if (!file.open(QIODevice::ReadOnly)) {
        checked.refusal = QStringLiteral("illisible (Erreur 27)");
    } else if (file.size() > SequenceFile::MaxSize) {
        checked.refusal = sequenceRefusalText({}, file.size(), checked.result);
    } else {
        try {
            const QByteArray bytes = file.read(SequenceFile::MaxSize + 1);
            checked.result = SequenceFile::parse(bytes);
            if (checked.result.verdict != Verdict::Valid)
                checked.refusal = sequenceRefusalText(bytes, -1, checked.result);
        } catch (const std::bad_alloc&) {
            checked.result.verdict = Verdict::Failed;
            checked.refusal = sequenceRefusalText({}, -1, checked.result);
        }
    }
    return checked;
}
