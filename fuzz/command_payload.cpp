// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The daemon's command payloads against a plain statement of their rules: the input is a topic
// (its first line, after "PREFIX/ID/") and a payload (the rest). Whatever comes, the answer is a
// command or a refusal with a reason; a channel is 1 to 10, a value at most 3FF, and a file to
// play is a regular file whose real place is the sequences' folder itself, never elsewhere.
#include "FuzzInput.h"
#include "mqtt/CommandPayload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A folder with a file, a subfolder, a link that stays inside and links that lead out.
struct Folder {
    QTemporaryDir root;
    QString path;

    Folder() {
        path = root.filePath(QStringLiteral("seq"));
        QDir().mkpath(path + QStringLiteral("/sub"));
        for (const QString& name :
             {path + QStringLiteral("/a.txt"), root.filePath(QStringLiteral("secret.txt")),
              path + QStringLiteral("/sub/b.txt")}) {
            QFile file(name);
            if (file.open(QIODevice::WriteOnly))
                file.write("0000000001\r\n");
        }
        QFile::link(path + QStringLiteral("/a.txt"), path + QStringLiteral("/alias.txt"));
        QFile::link(root.filePath(QStringLiteral("secret.txt")), path + QStringLiteral("/out.txt"));
        QFile::link(root.path(), path + QStringLiteral("/up"));
    }
};

const QStringList CommandTopics = {QStringLiteral("value/set"), QStringLiteral("sequence/play"),
                                   QStringLiteral("sequence/stop")};

bool isChannelTopic(const QString& topic) {
    for (int channel = 1; channel <= 10; ++channel) {
        if (topic == QStringLiteral("voie/%1/set").arg(channel))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    static const QString realFolder = QFileInfo(folder.path).canonicalFilePath();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QString topic = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray payload = newline < 0 ? QByteArray() : input.mid(newline + 1);

    const BoardCommand::Context context{folder.path, 4, folder.path};
    const auto parsed = BoardCommand::parse(topic, payload, context);

    const bool knownTopic = isChannelTopic(topic) || CommandTopics.contains(topic);
    if (const auto* refusal = std::get_if<BoardCommand::Refusal>(&parsed)) {
        FuzzInput::expect(!refusal->text.isEmpty(), "a refusal says why");
        return 0;
    }
    FuzzInput::expect(knownTopic, "only the command topics give commands");
    FuzzInput::expect(payload.size() <= BoardCommand::MaxPayload, "long payloads refused");
    const auto& command = std::get<BoardCommand::Command>(parsed);
    if (const auto* channel = std::get_if<BoardCommand::SetChannel>(&command)) {
        FuzzInput::expect(topic == QStringLiteral("voie/%1/set").arg(channel->channel),
                          "the channel of the topic");
    } else if (const auto* value = std::get_if<BoardCommand::SetValue>(&command)) {
        FuzzInput::expect(topic == u"value/set" && value->value <= MaxOutputValue, "value");
    } else if (const auto* play = std::get_if<BoardCommand::Play>(&command)) {
        FuzzInput::expect(topic == u"sequence/play", "play topic");
        const QFileInfo file(play->filePath);
        FuzzInput::expect(file.isFile() && !file.isSymLink(), "a regular file, links resolved");
        FuzzInput::expect(file.absolutePath() == realFolder, "never a file outside the folder");
        FuzzInput::expect(QFileInfo(QDir(folder.path).filePath(play->name)).canonicalFilePath() ==
                              play->filePath,
                          "the file named");
        FuzzInput::expect(play->stepMs >= context.shortestStepMs && play->repeat >= 1,
                          "step and repeat in range");
        FuzzInput::expect(!play->finalValue || *play->finalValue <= MaxOutputValue, "final");
        FuzzInput::expect(!play->record.contains(u'/') && !play->record.contains(QChar(0)) &&
                              play->record != u"." && play->record != u"..",
                          "a record named in its folder, never a path");
    } else {
        FuzzInput::expect(topic == u"sequence/stop", "stop topic");
    }
    return 0;
}
