// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/PlayRecord.h"

#include <QDialog>

class LatenessPlot;
class QFileDialog;
class QLabel;
class QPushButton;

// "Relevé de la dernière lecture": the lateness of each step of the last continuous play, its
// figures, and "Enregistrer…" to write the run as a timeline. It shows a copy of the record, so
// that a new play does not change it under the user's eyes; it is given the new one when asked
// for again.
class PlayRecordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlayRecordDialog(QWidget* parent);

    // `openSequence`: the sequence file that is open, which the record must not be written over.
    void showRecord(const PlayRecord& record, const QString& openSequence);

    // ---- Handlers ----
    void ButtonEnregistrerReleveClick();

private:
    PlayRecord record_;
    QString openSequence_;
    LatenessPlot* PlotRetards = nullptr;
    QLabel* LabelChiffres = nullptr;
    QPushButton* ButtonEnregistrerReleve = nullptr;
    QPushButton* ButtonFermer = nullptr;
    QFileDialog* RecordSaveDialog1 = nullptr; // made on first use, keeps the name last chosen
};
