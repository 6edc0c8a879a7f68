// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FileChoice.h"

#include "core/DurableFile.h"
#include "ui/ErrorBoxes.h"
#include "ui/QuitConfirmation.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>

QFileDialog* createFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    // The toolkit's own dialog behaves the same on every desktop and can be driven by tests.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

QString chooseFile(QFileDialog* dialog) {
    const int answer = dialog->exec();
    // A name typed and confirmed with Enter can leave the name completer's list open over the
    // window once the dialog has closed, where it would swallow the next click.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible())
            list->hide();
    if (answer != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

bool writeChosenFile(QWidget* parent, const QString& path, const QByteArray& content,
                     const QString& openSequence) {
    if (!openSequence.isEmpty() && QFileInfo::exists(path) && sameFileOnDisk(path, openSequence)) {
        showErrorBox(QStringLiteral("Le fichier « %1 » est la séquence ouverte : choisissez un "
                                    "autre nom pour l'export.")
                         .arg(QFileInfo(path).fileName()),
                     QStringLiteral("Erreur"));
        return false;
    }
    // Asked here rather than by the dialog: the suffix may have been added after it closed.
    if (QFileInfo::exists(path) && !confirmReplace(parent, QFileInfo(path).fileName()))
        return false;
    DurableFile file(path);
    if (file.open() && file.write(content) && file.commit())
        return true;
    showErrorBox(QStringLiteral("Impossible d'écrire le fichier :\n%1\n%2")
                     .arg(QDir::toNativeSeparators(path), file.errorString()),
                 QStringLiteral("Erreur"));
    return false;
}

namespace {

struct FormatName {
    ExportFormat format;
    const char* suffix;
    const char* filter;
};

constexpr FormatName formats[] = {
    {ExportFormat::Vcd, "vcd", "Chronogramme VCD (*.vcd)"},
    {ExportFormat::Svg, "svg", "Image SVG (*.svg)"},
};

} // namespace

QStringList exportFilters() {
    QStringList filters;
    for (const FormatName& format : formats)
        filters << QString::fromUtf8(format.filter);
    return filters;
}

ExportFormat exportFormatFor(QString& path, const QString& selectedFilter) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatName& format : formats)
        if (suffix == QLatin1String(format.suffix))
            return format.format;
    const FormatName* chosen = &formats[0];
    for (const FormatName& format : formats)
        if (selectedFilter == QString::fromUtf8(format.filter))
            chosen = &format;
    if (suffix.isEmpty())
        path += u'.' + QString::fromLatin1(chosen->suffix);
    return chosen->format;
}
