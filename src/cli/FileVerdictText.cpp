// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/FileVerdictText.h"

#include "cli/StepSchedule.h"

#include <QFile>
#include <QFileInfo>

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

QString sizeText(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("fichier introuvable");
    if (!info.isFile())
        return QStringLiteral("pas un fichier ordinaire");
    if (!info.isReadable())
        return QStringLiteral("fichier illisible (droits de lecture)");
    const qint64 size = info.size();
    if (size == 0)
        return QStringLiteral("fichier vide");
    if (size > SequenceFile::MaxSize)
        return QStringLiteral("%1 octets, plus que %2 (%3 pas)")
            .arg(size)
            .arg(SequenceFile::MaxSize)
            .arg(StepTable::MaxSteps);
    if (size % SequenceFile::RecordSize != 0)
        return QStringLiteral("%1 octets, pas un multiple de %2 (une ligne de dix chiffres, "
                              "retour chariot et saut de ligne par pas)")
            .arg(size)
            .arg(SequenceFile::RecordSize);
    return QStringLiteral("fichier illisible");
}

QString contentText(const QString& path, const SequenceFile::ReadResult& result) {
    QFile file(path);
    QByteArray byte;
    if (file.open(QIODevice::ReadOnly) && file.seek(result.badOffset))
        byte = file.read(1);
    const QString where = QStringLiteral("ligne %1, colonne %2 : ")
                              .arg(result.badOffset / SequenceFile::RecordSize + 1)
                              .arg(result.badOffset % SequenceFile::RecordSize + 1);
    const QString what = byte.size() == 1 ? byteText(byte[0]) : QStringLiteral("l'octet");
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

QString refusalText(const QString& path, const SequenceFile::ReadResult& result) {
    QString text;
    switch (result.verdict) {
    case Verdict::WrongSize:
        text = sizeText(path);
        break;
    case Verdict::Failed:
        text = QStringLiteral("mémoire insuffisante pour lire le fichier");
        break;
    default:
        text = contentText(path, result);
        break;
    }
    return text + QStringLiteral(" (%1)").arg(SequenceFile::refusalCaption(result.verdict));
}

QString acceptanceText(int steps, int stepMs) {
    return QStringLiteral("%1 pas, %2 à %3 ms le pas")
        .arg(steps)
        .arg(durationText(std::chrono::milliseconds(qint64(steps) * stepMs)))
        .arg(stepMs);
}
