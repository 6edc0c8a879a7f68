// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class Journal;
class QCheckBox;
class QFileDialog;
class QPlainTextEdit;
class QPushButton;

// The journal in a window of its own beside the main one, whose layout stays as it is: the lines
// as they come, the choice of frame detail, and the journal copied or saved as text.
class JournalWindow : public QWidget {
    Q_OBJECT
public:
    JournalWindow(Journal& journal, QWidget* parent);

    void appendLine(const QString& line);

    // ---- Handlers ----
    void ButtonCopierJournalClick();
    void ButtonEnregistrerJournalClick();

private:
    // The newest line in sight from its start, its time first.
    void showStartOfLines();

    Journal& journal_;
    QPlainTextEdit* MemoJournal = nullptr;
    QCheckBox* CheckBoxTrames = nullptr;
    QPushButton* ButtonCopierJournal = nullptr;
    QPushButton* ButtonEnregistrerJournal = nullptr;
    QFileDialog* SaveDialogJournal = nullptr;
};
