// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ProgramIcon.h"

#include <QDirIterator>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

#include <map>
#include <optional>
#include <utility>

namespace {

struct SizedFile {
    QSize size;
    QString path;
};

// Reads the files as PNG without trying every image format plugin on them first, which would
// load each plugin and the libraries behind it.
class PngReader : public QImageReader {
public:
    explicit PngReader(const QString& path) : QImageReader(path, "png") {
        setAutoDetectImageFormat(false);
    }
};

// Serves the window system's requests (each size as drawn, normal and off) from the files, one
// decoding per size; any other request (another size, mode or state, painting) goes to the
// toolkit's own icon made from the same files, built at the first such request.
class ProgramIconEngine : public QIconEngine {
public:
    explicit ProgramIconEngine(QList<SizedFile> files) : files_(std::move(files)) {}

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        if (mode != QIcon::Normal || state != QIcon::Off)
            return full().availableSizes(mode, state);
        QList<QSize> sizes;
        for (const SizedFile& file : files_)
            sizes.append(file.size);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (mode == QIcon::Normal && state == QIcon::Off && fileFor(size))
            return size;
        return full().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const SizedFile* file =
            mode == QIcon::Normal && state == QIcon::Off ? fileFor(size) : nullptr;
        if (!file)
            return full().pixmap(size, mode, state);
        QPixmap& decoded = decoded_[file->path];
        if (decoded.isNull())
            decoded = QPixmap::fromImage(PngReader(file->path).read());
        return decoded;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        full().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QString key() const override { return QStringLiteral("ProgramIconEngine"); }
    QIconEngine* clone() const override { return new ProgramIconEngine(files_); }

private:
    const SizedFile* fileFor(const QSize& size) const {
        for (const SizedFile& file : files_)
            if (file.size == size)
                return &file;
        return nullptr;
    }

    QIcon& full() {
        if (!full_) {
            full_.emplace();
            for (const SizedFile& file : files_)
                full_->addFile(file.path);
        }
        return *full_;
    }

    QList<SizedFile> files_;
    std::map<QString, QPixmap> decoded_;
    std::optional<QIcon> full_;
};

// A PNG file's size, from its header (the first chunk, IHDR, starts with the width and height).
QSize pngSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(24);
    if (header.size() < 24 || header.mid(12, 4) != "IHDR")
        return {};
    return {qFromBigEndian<qint32>(header.constData() + 16),
            qFromBigEndian<qint32>(header.constData() + 20)};
}

} // namespace

QIcon programIcon() {
    // Named "ondavel-<size>.png".
    QList<SizedFile> files;
    QDirIterator entries(QStringLiteral(":/icons"));
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = entries.fileName();
        if (name.startsWith(QLatin1String("ondavel-")) && name.endsWith(QLatin1String(".png")))
            files.append({pngSize(path), path});
    }
    return QIcon(new ProgramIconEngine(std::move(files)));
}
