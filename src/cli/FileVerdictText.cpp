// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/FileVerdictText.h"

#include "cli/ScheduleText.h"
#include "link/SystemErrorText.h"

#include <cerrno>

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
bool startsWithByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

// Lines ended the Unix way, by an editor or a tool that writes no carriage return.
bool linesEndWithLineFeedOnly(const QByteArray& bytes) {
    return bytes.indexOf('\n') == StepTable::ChannelCount && !bytes.contains('\r');
}

QString sizeText(const SequenceInput& input) {
    const qint64 size = input.declaredSize >= 0 ? input.declaredSize : input.bytes.size();
    if (size == 0)
        return QStringLiteral("fichier vide");
    if (size > SequenceFile::MaxSize)
        return (input.declaredSize >= 0 ? QStringLiteral("%1 octets, plus que %2 (%3 pas)")
                                        : QStringLiteral("plus de %2 octets (%3 pas)"))
            .arg(size)
            .arg(SequenceFile::MaxSize)
            .arg(StepTable::MaxSteps);
    return QStringLiteral("%1 octets, pas un multiple de %2 (une ligne de dix chiffres, "
                          "retour chariot et saut de ligne par pas)")
        .arg(size)
        .arg(SequenceFile::RecordSize);
}

QString contentText(const SequenceInput& input) {
    const SequenceFile::ReadResult& result = input.result;
    const QString where = QStringLiteral("ligne %1, colonne %2 : ")
                              .arg(result.badOffset / SequenceFile::RecordSize + 1)
                              .arg(result.badOffset % SequenceFile::RecordSize + 1);
    const QString what = byteText(input.bytes.at(result.badOffset));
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

QString refusalText(const SequenceInput& input) {
    QString text;
    if (input.systemError == ENOENT)
        text = QStringLiteral("fichier introuvable");
    else if (input.systemError != 0)
        text = QStringLiteral("illisible : %1").arg(systemErrorText(input.systemError));
    else if (input.result.verdict == Verdict::Failed)
        text = QStringLiteral("mémoire insuffisante pour lire le fichier");
    else if (startsWithByteOrderMark(input.bytes))
        text = QStringLiteral("marque d'ordre des octets (BOM) en tête");
    else if (linesEndWithLineFeedOnly(input.bytes))
        text = QStringLiteral("les lignes finissent par LF sans CR");
    else if (input.result.verdict == Verdict::WrongSize)
        text = sizeText(input);
    else
        text = contentText(input);
    return text + QStringLiteral(" (%1)").arg(SequenceFile::refusalCaption(input.result.verdict));
}

QString acceptanceText(int steps, int stepMs) {
    return QStringLiteral("%1 pas, %2 à %3 ms le pas")
        .arg(steps)
        .arg(durationText(std::chrono::milliseconds(qint64(steps) * stepMs)))
        .arg(stepMs);
}
