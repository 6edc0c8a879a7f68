// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SequenceFiles.h"

#include "core/DurableFile.h"
#include "core/SequenceFile.h"
#include "core/SequenceSave.h"
#include "ui/ErrorBoxes.h"
#include "ui/FileChoice.h"
#include "ui/QuitConfirmation.h"
#include "ui/SequenceDocument.h"
#include "ui/SequenceExport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Runs the user's side of opening, saving and exporting: each operation gets a path from a dialog,
// hands it to the document or the exporter, and opening and saving turn a failed outcome into a
// message box. Opening first passes through mayDropUnsavedChanges, which can itself run a save, so
// a cancelled or failed save also stops the opening. The object is a child of the window, which
// therefore deletes it.
SequenceFiles::SequenceFiles(SequenceDocument& document, QWidget& window)
    : QObject(&window), document_(document), window_(window) {}

bool SequenceFiles::mayDropUnsavedChanges(const QString& beforeWhat) {
    if (!document_.hasUnsavedChanges())
        return true;
    // Saving gives permission only when save() reports the file written: a cancelled dialog, a
    // declined replacement or a failed write returns false, and the caller must then leave the
    // table alone.
    switch (askAboutUnsavedChanges(&window_, beforeWhat)) {
    case UnsavedChanges::Save:
        return save();
    case UnsavedChanges::Discard:
        return true;
    case UnsavedChanges::Cancel:
        return false;
    }
    // Reached only by a value outside the three cases; refusing keeps the unsaved work.
    return false;
}

QFileDialog* SequenceFiles::openDialog() {
    if (!OpenDialog1)
        OpenDialog1 = createFileDialog(&window_, "OpenDialog1", QFileDialog::AcceptOpen);
    return OpenDialog1;
}

QFileDialog* SequenceFiles::saveDialog() {
    if (!SaveDialog1)
        SaveDialog1 = createFileDialog(&window_, "SaveDialog1", QFileDialog::AcceptSave);
    return SaveDialog1;
}

QFileDialog* SequenceFiles::exportDialog() {
    if (!ExportDialog1) {
        ExportDialog1 = createFileDialog(&window_, "ExportDialog1", QFileDialog::AcceptSave);
        ExportDialog1->setNameFilters(exportFilters());
        // Asked once the suffix is known, with the program's own box.
        ExportDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return ExportDialog1;
}

void SequenceFiles::open() {
    if (!mayDropUnsavedChanges(
            QStringLiteral("Voulez-vous l'enregistrer avant d'en ouvrir une autre ?")))
        return;
    const QString path = chooseFile(openDialog());
    if (path.isEmpty())
        return;
    const SequenceFile::Verdict verdict = document_.open(path);
    if (verdict == SequenceFile::Verdict::Failed)
        showErrorBox(QStringLiteral("Impossible d'exécuter l'une des opérations suivantes :\n"
                                    "Ouvrir, Rechercher, Lire, Fermer."),
                     SequenceFile::refusalCaption(verdict));
    else if (verdict != SequenceFile::Verdict::Valid)
        // The caption's number tells which rule the file breaks.
        showErrorBox(QStringLiteral("Fichier non valide"), SequenceFile::refusalCaption(verdict));
}

bool SequenceFiles::save() {
    QFileDialog* dialog = saveDialog();
    // The file that is open is saved over without a question; any other that exists is asked
    // about here, by its name.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // The file that is open is proposed, folder and name, rather than the name last chosen in
    // the dialog, which may belong to another file by now.
    const QString openFile = document_.filePath();
    // With no file open there is nothing to propose, and the dialog keeps the name last chosen in
    // it.
    if (!openFile.isEmpty())
        dialog->selectFile(QFileInfo(openFile).absoluteFilePath());
    const QString path = chooseFile(dialog);
    if (path.isEmpty())
        return false;
    // With a.seq open, choosing a.seq again asks nothing, while choosing an existing b.seq does.
    // With no file open, any existing file is asked about, and a new name never is.
    const bool replacesAnother =
        QFileInfo::exists(path) && (openFile.isEmpty() || !sameFileOnDisk(path, openFile));
    if (replacesAnother && !confirmReplace(&window_, QFileInfo(path).fileName()))
        return false;

    // Only None may return true, because mayDropUnsavedChanges takes true as leave to replace the
    // table.
    switch (document_.saveAs(path)) {
    case SequenceFile::SaveFailure::None:
        return true;
    case SequenceFile::SaveFailure::Write:
        showErrorBox(QStringLiteral("Impossible d'enregistrer la séquence dans le fichier :\n%1")
                         .arg(QDir::toNativeSeparators(path)),
                     QStringLiteral("Erreur 31"));
        return false;
    case SequenceFile::SaveFailure::Backup:
        showErrorBox(QStringLiteral("Impossible de créer la copie de sauvegarde :\n%1\n"
                                    "La séquence n'a pas été enregistrée.")
                         .arg(QDir::toNativeSeparators(SequenceFile::backupPath(path))),
                     QStringLiteral("Erreur 32"));
        return false;
    }
    return false;
}

void SequenceFiles::exportTable(const VcdWriter::ChannelNames& names) {
    QFileDialog* dialog = exportDialog();
    QString path = chooseFile(dialog);
    if (path.isEmpty())
        return;
    const ExportFormat format = exportFormatFor(path, dialog->selectedNameFilter());
    // The content is an argument, so it is built in full before writeChosenFile starts: the table
    // exported is the one that stood when the dialog closed.
    writeChosenFile(&window_, path, SequenceExport(document_, names).content(format, path),
                    document_.filePath());
}
