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

// The records of the bytes in order; a line ending may be a lone line feed when allowed.
ReadResult parseRecords(QByteArrayView bytes, bool loneLineFeed) {
    std::vector<StepTable::Step> steps;
    steps.reserve(std::size_t(bytes.size() / RecordSize));
    StepTable::Step step{};
    int place = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (place < ChannelCount) {
            if (byte != Off && byte != On)
                return {Verdict::BadChannel, {}, i};
            step[std::size_t(place++)] = byte == On;
        } else if (place == ChannelCount) {
            if (byte == CarriageReturn) {
                ++place;
            } else if (loneLineFeed && byte == LineFeed) {
                steps.push_back(step);
                place = 0;
            } else {
                return {Verdict::BadCarriageReturn, {}, i};
            }
        } else {
            if (byte != LineFeed)
                return {Verdict::BadLineFeed, {}, i};
            steps.push_back(step);
            place = 0;
        }
    }
    if (place != 0 || steps.empty())
        return {Verdict::WrongSize, {}};
    return {Verdict::Valid, std::move(steps), -1};
}

} // namespace

ReadResult parse(QByteArrayView bytes) {
    const qsizetype count = bytes.size();
    if (count == 0 || count % RecordSize != 0 || count > MaxSize)
        return {Verdict::WrongSize, {}};
    return parseRecords(bytes, false);
}

ReadResult parseText(QByteArrayView text) {
    return parseRecords(text, true);
}

QString text(const std::vector<StepTable::Step>& steps) {
    return QString::fromLatin1(write(steps));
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
