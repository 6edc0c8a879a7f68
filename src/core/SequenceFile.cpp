// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/SequenceFile.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace SequenceFile {

namespace {
constexpr char Off = '0';
constexpr char On = '1';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr int ChannelCount = StepTable::ChannelCount;
} // namespace

QString refusalCaption(Verdict verdict) {
    switch (verdict) {
    case Verdict::BadChannel:
    case Verdict::Failed:
        return QStringLiteral("Erreur 28");
    case Verdict::BadCarriageReturn:
        return QStringLiteral("Erreur 29");
    case Verdict::BadLineFeed:
        return QStringLiteral("Erreur 30");
    case Verdict::WrongSize:
    case Verdict::Valid:
        break;
    }
    return QStringLiteral("Erreur 27");
}

ReadResult parse(QByteArrayView bytes) {
    const qsizetype count = bytes.size();
    if (count == 0 || count % RecordSize != 0 || count > MaxSize)
        return {Verdict::WrongSize, {}};

    std::vector<StepTable::Step> steps(std::size_t(count / RecordSize));
    for (qsizetype i = 0; i < count; ++i) {
        const char byte = bytes[i];
        const auto place = int(i % RecordSize);
        if (place < ChannelCount) {
            if (byte != Off && byte != On)
                return {Verdict::BadChannel, {}, i};
            steps[std::size_t(i / RecordSize)][std::size_t(place)] = byte == On;
        } else if (place == ChannelCount) {
            if (byte != CarriageReturn)
                return {Verdict::BadCarriageReturn, {}, i};
        } else if (byte != LineFeed) {
            return {Verdict::BadLineFeed, {}, i};
        }
    }
    return {Verdict::Valid, std::move(steps), -1};
}

ReadResult read(const QString& path) {
    // Only a regular file: opening a pipe would block the window, and a device has no end.
    if (!QFileInfo(path).isFile())
        return {Verdict::WrongSize, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSize)
        return {Verdict::WrongSize, {}};
    try {
        // One byte more than the largest valid file: a file that grew after its size was
        // taken is still refused without being read whole.
        const QByteArray bytes = file.read(MaxSize + 1);
        if (file.error() != QFileDevice::NoError)
            return {Verdict::WrongSize, {}};
        return parse(bytes);
    } catch (const std::bad_alloc&) {
        return {Verdict::Failed, {}};
    }
}

QByteArray write(const std::vector<StepTable::Step>& steps) {
    QByteArray bytes;
    bytes.reserve(qsizetype(steps.size()) * RecordSize);
    for (const StepTable::Step& step : steps) {
        for (bool on : step)
            bytes.append(on ? On : Off);
        bytes.append(CarriageReturn);
        bytes.append(LineFeed);
    }
    return bytes;
}

} // namespace SequenceFile
