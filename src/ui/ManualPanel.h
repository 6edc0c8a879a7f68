// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/BoardProfile.h"
#include "core/ChannelStates.h"
#include "core/ControlLocks.h"
#include "core/OutputGuard.h"

#include <QGroupBox>

#include <array>

class WindowOutput;
class OutputModel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The manual panel, "Commande manuelle des 10 voies": the ten channels with their headings, states
// and "Comp." buttons, the commands on all of them, the send option, and the two values in
// hexadecimal. Its commands change the outputs model, which its captions are drawn from, and send
// its value.
class ManualPanel : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int ChannelCount = 10;

    ManualPanel(OutputModel& outputs, WindowOutput& output, QWidget* parent);

    // "Commande différée" is the send option.
    bool isDeferred() const;
    // Selects "Commande différée" through its handler, which sends nothing.
    void selectDeferred();
    void applyLocks(const ControlLocks& locks);
    // Draws the states and both values from the outputs model.
    void showOutputs();
    // Each channel's name, from the profile, as the tooltip and the accessible description of
    // its heading, its box, its state and its "Comp." button; their captions stay.
    void setProfile(const BoardProfile& profile);

    // ---- Handlers ----
    void Button0Click();
    void Button_1Click();
    void ButtontoggleClick();
    void Button1toggleClick();
    void Button2toggleClick();
    void Button3toggleClick();
    void Button4toggleClick();
    void Button5toggleClick();
    void Button6toggleClick();
    void Button7toggleClick();
    void Button8toggleClick();
    void Button9toggleClick();
    void Button10toggleClick();
    void RadioGroupOptionClick();
    void ButtonValidationClick();
    void ButtonHexClick();

signals:
    // The send option changed, which "Validation"'s lock follows.
    void optionChanged();

private:
    // Every command: change the states, and send them only in "Commande immédiate", one frame
    // per click even when nothing changed.
    template <typename Change> void runCommand(Change change);
    void toggleChannel(int n);
    void sendOutputs();

    // Sends the outputs' value; a value the profile refuses is said in a box, nothing sent, and
    // the states go back to what they were before the command.
    void send(OutputValue value, OutputGuard::Command kind, OutputValue before);

    OutputModel& outputs_;
    WindowOutput& output_;
    BoardProfile profile_;

    template <typename Widget> using Channels = std::array<Widget*, ChannelCount>;
    Channels<QLineEdit> Edit{};            // Edit1..Edit10, the headings
    Channels<QGroupBox> GroupBoxVoie{};    // GroupBoxVoie1..GroupBoxVoie10
    Channels<QLabel> Labelv{};             // Labelv1..Labelv10, the states
    Channels<QPushButton> Buttontoggles{}; // Button1toggle..Button10toggle
    QGroupBox* RadioGroupOption = nullptr; // items: 0 "Commande immédiate", 1 "Commande différée"
    QButtonGroup* RadioGroupOptionItems = nullptr;
    QRadioButton* RadioGroupOptionItem0 = nullptr;
    QRadioButton* RadioGroupOptionItem1 = nullptr;
    QPushButton* ButtonValidation = nullptr;
    QPushButton* Button0 = nullptr;      // "Sorties à 0"
    QPushButton* Button_1 = nullptr;     // "Sorties à 1"
    QPushButton* Buttontoggle = nullptr; // "Compléments"
    QLabel* Label2 = nullptr;            // "Sorties [Hex.]"
    QLineEdit* EditNewValeurHex = nullptr;
    QPushButton* ButtonHex = nullptr;
    QLabel* Label1 = nullptr; // "Sorties effectives [Hex.]"
    QLineEdit* EditValeurHex = nullptr;
};
