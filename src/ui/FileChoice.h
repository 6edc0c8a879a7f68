// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QString>

class QWidget;

// A file dialog of the toolkit's own, named for tests and screen readers.
QFileDialog* createFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode);
// The file chosen in a dialog, or nothing when the user cancels.
QString chooseFile(QFileDialog* dialog);

// Writes a whole file through DurableFile, asking first before it replaces another; a failure is
// said in a box naming the file. Never over `openSequence`, the sequence file that is open, under
// whatever name leads to it: what is written would take the place of the steps. True once the
// file is written.
bool writeChosenFile(QWidget* parent, const QString& path, const QByteArray& content,
                     const QString& openSequence);

// What "Exporter…" writes, chosen by the dialog's file type: the filters in that order.
enum class ExportFormat { Vcd, Svg };
QStringList exportFilters();
// The format of a name whose suffix is one of ours, whatever filter was left selected (the name
// is what the user sees); else the filter's. The path gets the format's suffix when it has none.
ExportFormat exportFormatFor(QString& path, const QString& selectedFilter);
