// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/JournalWindow.h"

#include "core/DurableFile.h"
#include "core/Journal.h"
#include "ui/ErrorBoxes.h"
#include "ui/HandlerGuard.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// Qt::Window makes this a separate window although it has a parent, which still owns and deletes
// it. The lines already in the journal are copied in here; later ones come through appendLine. The
// journal is held by reference and must outlive the window.
JournalWindow::JournalWindow(Journal& journal, QWidget* parent)
    : QWidget(parent, Qt::Window), journal_(journal) {
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(QStringLiteral("Journal"));
    resize(560, 420);

    MemoJournal = new QPlainTextEdit(this);
    MemoJournal->setObjectName(QStringLiteral("MemoJournal"));
    MemoJournal->setReadOnly(true);
    // Past this count the editor drops its oldest lines, so a window left open for long does not
    // grow without end.
    MemoJournal->setMaximumBlockCount(Journal::MaxLines);
    MemoJournal->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoJournal->setAccessibleName(QStringLiteral("Journal"));
    CheckBoxTrames = new QCheckBox(QStringLiteral("Détail des trames"), this);
    CheckBoxTrames->setObjectName(QStringLiteral("CheckBoxTrames"));
    CheckBoxTrames->setAccessibleName(CheckBoxTrames->text());
    // Set before the signal is connected below, so that showing the journal's current choice does
    // not write it back.
    CheckBoxTrames->setChecked(journal.framesDetailed());
    ButtonCopierJournal = new QPushButton(QStringLiteral("Copier"), this);
    ButtonCopierJournal->setObjectName(QStringLiteral("ButtonCopierJournal"));
    ButtonCopierJournal->setAccessibleName(QStringLiteral("Copier le journal"));
    ButtonEnregistrerJournal = new QPushButton(QStringLiteral("Enregistrer…"), this);
    ButtonEnregistrerJournal->setObjectName(QStringLiteral("ButtonEnregistrerJournal"));
    ButtonEnregistrerJournal->setAccessibleName(QStringLiteral("Enregistrer… le journal"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxTrames);
    buttons->addStretch();
    buttons->addWidget(ButtonCopierJournal);
    buttons->addWidget(ButtonEnregistrerJournal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoJournal);
    layout->addLayout(buttons);

    for (const QString& line : journal.lines())
        MemoJournal->appendPlainText(line);
    showStartOfLines();

    connect(CheckBoxTrames, &QCheckBox::toggled, this,
            [this](bool detailed) { journal_.setFramesDetailed(detailed); });
    connect(ButtonCopierJournal, &QPushButton::clicked, this,
            [this] { runGuarded([this] { ButtonCopierJournalClick(); }); });
    connect(ButtonEnregistrerJournal, &QPushButton::clicked, this,
            [this] { runGuarded([this] { ButtonEnregistrerJournalClick(); }); });
}

// Changes the view only: a line that is not in the journal as well would be missing from a copy or
// a saved file, since both read the journal's text and not the editor's.
void JournalWindow::appendLine(const QString& line) {
    MemoJournal->appendPlainText(line);
    showStartOfLines();
}

void JournalWindow::showStartOfLines() {
    // The last line, from its time on: the cursor left at the end of a long line would scroll
    // the times out of sight.
    MemoJournal->moveCursor(QTextCursor::End);
    MemoJournal->moveCursor(QTextCursor::StartOfBlock);
    // Brings the view back to the left edge even if the user had scrolled to the right to read a
    // long line.
    MemoJournal->horizontalScrollBar()->setValue(MemoJournal->horizontalScrollBar()->minimum());
}

// Copies the whole journal, whatever part of it is selected in the editor.
void JournalWindow::ButtonCopierJournalClick() {
    QGuiApplication::clipboard()->setText(journal_.text());
}

void JournalWindow::ButtonEnregistrerJournalClick() {
    // Made at the first save and then kept, so later saves reopen the same dialog. The window owns
    // it as its parent.
    if (!SaveDialogJournal) {
        SaveDialogJournal = new QFileDialog(this);
        SaveDialogJournal->setObjectName(QStringLiteral("SaveDialogJournal"));
        SaveDialogJournal->setAcceptMode(QFileDialog::AcceptSave);
        // The toolkit's own dialog behaves the same on every desktop and can be driven by tests.
        SaveDialogJournal->setOption(QFileDialog::DontUseNativeDialog);
    }
    if (SaveDialogJournal->exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty string when the list is empty, where indexing would be out of range.
    const QString path = SaveDialogJournal->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    DurableFile file(path);
    // The three steps run in order and the first that fails skips the rest; commit comes last and
    // its result counts too. Whichever fails, the user gets the same box with the path.
    if (!file.open() || !file.write(journal_.text().toUtf8()) || !file.commit())
        showErrorBox(QStringLiteral("Impossible d'enregistrer le journal dans le fichier :\n%1")
                         .arg(QDir::toNativeSeparators(path)),
                     QStringLiteral("Erreur"));
}
