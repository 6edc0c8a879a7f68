// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PlayRecordDialog.h"

#include "ui/FileChoice.h"
#include "ui/HandlerGuard.h"
#include "ui/LatenessPlot.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows how late each step of a play was, as a plot with figures beside it, and can save the run
// as VCD. The constructor builds empty controls; showRecord fills them and keeps its own copy of
// the record and of the open sequence's path. The save handler works from those two copies, so it
// writes the run on display even if another has been played since. Calling showRecord again
// replaces the contents of the same window.
PlayRecordDialog::PlayRecordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PlayRecordDialog1"));
    setWindowTitle(QStringLiteral("Relevé de la dernière lecture"));

    PlotRetards = new LatenessPlot(this);
    PlotRetards->setObjectName(QStringLiteral("PlotRetards"));
    PlotRetards->setAccessibleName(QStringLiteral("Retard de chaque pas (ms)"));
    LabelChiffres = new QLabel(this);
    LabelChiffres->setObjectName(QStringLiteral("LabelChiffres"));
    LabelChiffres->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelChiffres->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    ButtonEnregistrerReleve =
        buttons->addButton(QStringLiteral("Enregistrer…"), QDialogButtonBox::ActionRole);
    ButtonEnregistrerReleve->setObjectName(QStringLiteral("ButtonEnregistrerReleve"));
    ButtonEnregistrerReleve->setAccessibleName(
        QStringLiteral("Enregistrer… le relevé en chronogramme VCD"));
    ButtonFermer = buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    ButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
    // Enter closes rather than opening a file dialog.
    ButtonEnregistrerReleve->setAutoDefault(false);
    ButtonFermer->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlotRetards, 1);
    layout->addWidget(LabelChiffres);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ButtonEnregistrerReleve, &QPushButton::clicked, this,
            [this] { runGuarded([this] { ButtonEnregistrerReleveClick(); }); });
}

void PlayRecordDialog::showRecord(const PlayRecord& record, const QString& openSequence) {
    record_ = record;
    openSequence_ = openSequence;
    // Frames of kind NoStep are left out of the plot: with 5 frames, one of them NoStep, 4 values
    // are plotted. The record keeps all 5 for the figures and the VCD text.
    std::vector<qint64> lateness;
    lateness.reserve(record_.frames().size());
    for (const PlayRecord::Frame& frame : record_.frames())
        if (frame.kind != PlayRecord::Frame::Kind::NoStep)
            lateness.push_back(frame.latenessUs());
    PlotRetards->setRun(std::move(lateness), record_.stepMs());
    LabelChiffres->setText(record_.figuresText());
    // On a window that is already open, show() changes nothing; raise() and activateWindow() then
    // bring it to the front.
    show();
    raise();
    activateWindow();
}

void PlayRecordDialog::ButtonEnregistrerReleveClick() {
    if (!RecordSaveDialog1) {
        RecordSaveDialog1 = createFileDialog(this, "RecordSaveDialog1", QFileDialog::AcceptSave);
        // The enum value is used as an index, so the list of filters must keep the order of
        // ExportFormat.
        RecordSaveDialog1->setNameFilter(exportFilters().value(int(ExportFormat::Vcd)));
        RecordSaveDialog1->setDefaultSuffix(QStringLiteral("vcd"));
        // Asked after the dialog, with the program's own box.
        RecordSaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    }
    // An empty path ends the command with nothing written. The VCD text is built only after this
    // test.
    QString path = chooseFile(RecordSaveDialog1);
    if (path.isEmpty())
        return;
    writeChosenFile(this, path, record_.vcd(), openSequence_);
}
