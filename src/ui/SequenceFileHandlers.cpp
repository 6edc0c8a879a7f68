// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/SequenceFile.h"
#include "core/SequenceSave.h"
#include "core/Sequencer.h"
#include "ui/ErrorBoxes.h"
#include "ui/TForm1.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>

namespace {

const QString InvalidFile = QStringLiteral("Fichier non valide");

// The file chosen in a dialog, or nothing when the user cancels.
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

} // namespace

void TForm1::ButtonOuvrirClick() {
    const QString path = chooseFile(openDialog());
    if (path.isEmpty())
        return;

    const SequenceFile::ReadResult read = SequenceFile::read(path);
    if (read.verdict == SequenceFile::Verdict::Failed) {
        showErrorBox(QStringLiteral("Impossible d'exécuter l'une des opérations suivantes :\n"
                                    "Ouvrir, Rechercher, Lire, Fermer."),
                     SequenceFile::refusalCaption(read.verdict));
        return;
    }

    // A file that is refused leaves the table as it was: the steps on screen may be the only
    // copy of the user's work.
    if (read.verdict != SequenceFile::Verdict::Valid) {
        showErrorBox(InvalidFile, SequenceFile::refusalCaption(read.verdict));
        return;
    }
    Sequencer1->load(read.steps);
}

void TForm1::ButtonEnregistrerClick() {
    QFileDialog* dialog = saveDialog();
    // The file it replaces is kept as its backup, so the dialog does not ask.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    const QString path = chooseFile(dialog);
    if (path.isEmpty())
        return;

    const QByteArray content =
        SequenceFile::write(Sequencer1->table().steps(Sequencer1->stepCount()));
    switch (SequenceFile::save(path, content)) {
    case SequenceFile::SaveFailure::None:
        return;
    case SequenceFile::SaveFailure::Write:
        showErrorBox(QStringLiteral("Impossible d'enregistrer la séquence dans le fichier :\n%1")
                         .arg(QDir::toNativeSeparators(path)),
                     QStringLiteral("Erreur 31"));
        return;
    case SequenceFile::SaveFailure::Backup:
        showErrorBox(QStringLiteral("Impossible de créer la copie de sauvegarde :\n%1\n"
                                    "La séquence n'a pas été enregistrée.")
                         .arg(QDir::toNativeSeparators(SequenceFile::backupPath(path))),
                     QStringLiteral("Erreur 32"));
        return;
    }
}
