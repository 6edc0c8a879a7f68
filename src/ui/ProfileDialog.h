// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ProfileForm.h"

#include <QDialog>
#include <QFileDialog>

#include <array>

class QLineEdit;
class QPushButton;

// "Voies et sécurité…": the board profile as a form, a line per channel (its name, its group,
// its longest time on) and the dead time, start and safe values below. "OK" takes the form only
// when the file reader would, saves it where the programs look for it and keeps it as chosen();
// "Importer…" fills the form from a profile file, "Exporter…" writes the form to one, for a
// teacher to hand out with a sequence.
class ProfileDialog : public QDialog {
    Q_OBJECT
public:
    ProfileDialog(const BoardProfile& current, QWidget* parent = nullptr);

    // The profile taken by "OK".
    const BoardProfile& chosen() const { return chosen_; }

    void accept() override;

private:
    void showForm(const ProfileForm& form);
    ProfileForm form() const;
    // The form's profile, or the box that names its fault, the faulty field then focused.
    std::optional<BoardProfile> checkedProfile();
    void importProfile();
    void exportProfile();
    QFileDialog* fileDialog(QFileDialog*& member, const char* name,
                            QFileDialog::AcceptMode acceptMode);

    static constexpr int ChannelCount = BoardProfile::ChannelCount;
    std::array<QLineEdit*, ChannelCount> names_{};
    std::array<QLineEdit*, ChannelCount> groups_{};
    std::array<QLineEdit*, ChannelCount> maxOnTimes_{};
    QLineEdit* deadTime_ = nullptr;
    QLineEdit* startValue_ = nullptr;
    QLineEdit* safeValue_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* export_ = nullptr;
    QFileDialog* importDialog_ = nullptr;
    QFileDialog* exportDialog_ = nullptr;
    BoardProfile chosen_;
};
