// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/VcdWriter.h"

#include <QObject>
#include <QString>

class QFileDialog;
class QWidget;
class SequenceDocument;

// The sequence's files as the user handles them: the open, save and export dialogs, the question
// about unsaved work before it is replaced or left, and the boxes that tell a refused or failed
// file. What is read and written is the document's.
class SequenceFiles : public QObject {
    Q_OBJECT
public:
    // `window` is the dialogs' and the boxes' parent.
    SequenceFiles(SequenceDocument& document, QWidget& window);

    // "Ouvrir une séquence": unsaved work first, then the file chosen.
    void open();
    // "Enregistrer la séquence": runs the save dialog and saves; true once the file is written.
    bool save();
    // "Exporter…": the table as a picture or a waveform, in a file chosen by the user; `names`,
    // the channels' names in the profile in use, name the waveform's wires.
    void exportTable(const VcdWriter::ChannelNames& names);
    // Unsaved changes are saved, or dropped, before what is about to replace them; false when
    // the user cancels, or the save does not succeed.
    bool mayDropUnsavedChanges(const QString& beforeWhat);

private:
    QFileDialog* openDialog();
    QFileDialog* saveDialog();
    QFileDialog* exportDialog();

    SequenceDocument& document_;
    QWidget& window_;
    // Created on first use, and kept so that each proposes the name last chosen in it; building a
    // file dialog would otherwise weigh on start-up.
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* ExportDialog1 = nullptr;
};
