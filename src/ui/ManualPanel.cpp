// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/TForm1.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Voie 10, the most significant bit, is the leftmost column.
int channelColumnLeft(int n) {
    return 8 + 56 * (TForm1::ChannelCount - n);
}

QString channelName(int n) {
    return QStringLiteral("Voie %1").arg(n);
}

QByteArray numbered(const char* stem, int n, const char* suffix = "") {
    return QByteArray(stem) + QByteArray::number(n) + suffix;
}

} // namespace

void TForm1::createManualPanel(QWidget* client) {
    place(GroupBoxCommande10voies, "GroupBoxCommande10voies", client, 8, 48, 681, 257,
          QStringLiteral("Commande manuelle des 10 voies"));
    QGroupBox* panel = GroupBoxCommande10voies;
    fillBackground(panel, tooltipBackColour());
    panel->setEnabled(false);

    const QFont bold = pixelFont(11, true);
    const QFont bigBold = pixelFont(32, true);

    for (int n = ChannelCount; n >= 1; --n) {
        const int left = channelColumnLeft(n);
        QLineEdit* heading = place(channelHeadingSlot(n), numbered("Edit", n).constData(), panel,
                                   left, 24, 49, 21, channelName(n));
        heading->setFont(bold);
        setTextColour(heading, Qt::red);

        QGroupBox* box = place(channelBoxSlot(n), numbered("GroupBoxVoie", n).constData(), panel,
                               left, 48, 49, 81, channelName(n));
        QLabel* state = place(channelLabelSlot(n), numbered("Labelv", n).constData(), box, 16, 24,
                              20, 37, QStringLiteral("0"));
        state->setFont(bigBold);

        place(channelToggleSlot(n), numbered("Button", n, "toggle").constData(), panel, left, 136,
              49, 25, QStringLiteral("Comp."));
    }

    place(RadioGroupOption, "RadioGroupOption", panel, 8, 176, 145, 73, QStringLiteral("Option"));
    place(RadioGroupOptionItem0, "RadioGroupOptionItem0", RadioGroupOption, 8, 20, 133, 20,
          QStringLiteral("Commande immédiate"));
    place(RadioGroupOptionItem1, "RadioGroupOptionItem1", RadioGroupOption, 8, 44, 133, 20,
          QStringLiteral("Commande différée"));
    RadioGroupOptionItems = new QButtonGroup(RadioGroupOption);
    RadioGroupOptionItems->addButton(RadioGroupOptionItem0, 0);
    RadioGroupOptionItems->addButton(RadioGroupOptionItem1, 1);
    RadioGroupOptionItem1->setChecked(true);

    place(ButtonValidation, "ButtonValidation", panel, 160, 176, 81, 73,
          QStringLiteral("Validation"));
    place(Button0, "Button0", panel, 264, 176, 81, 33, QStringLiteral("Sorties à 0"));
    place(Button_1, "Button_1", panel, 352, 176, 81, 33, QStringLiteral("Sorties à 1"));
    place(Buttontoggle, "Buttontoggle", panel, 264, 216, 81, 33, QStringLiteral("Compléments"));
    for (QPushButton* button : {ButtonValidation, Button0, Button_1, Buttontoggle})
        button->setFont(bold);

    place(Label2, "Label2", panel, 568, 48, 63, 13, QStringLiteral("Sorties [Hex.]"));
    Label2->setAlignment(Qt::AlignCenter);
    place(EditNewValeurHex, "EditNewValeurHex", panel, 568, 68, 73, 45, QStringLiteral("000"));
    EditNewValeurHex->setFont(bigBold);
    setTextColour(EditNewValeurHex, Qt::black);
    place(ButtonHex, "ButtonHex", panel, 568, 136, 65, 25, QStringLiteral("Validation"));
    ButtonHex->setFont(bold);
    place(Label1, "Label1", panel, 448, 220, 112, 13, QStringLiteral("Sorties effectives [Hex.]"));
    Label1->setAlignment(Qt::AlignCenter);
    place(EditValeurHex, "EditValeurHex", panel, 568, 200, 73, 45, QStringLiteral("000"));
    EditValeurHex->setFont(bigBold);
    setTextColour(EditValeurHex, Qt::blue);
    EditValeurHex->setReadOnly(true);
}

void TForm1::connectManualPanel() {
    onClick(Button0, &TForm1::Button0Click);
    onClick(Button_1, &TForm1::Button_1Click);
    onClick(Buttontoggle, &TForm1::ButtontoggleClick);
    using Toggle = void (TForm1::*)();
    static constexpr std::array<Toggle, ChannelCount> toggles{
        &TForm1::Button1toggleClick, &TForm1::Button2toggleClick, &TForm1::Button3toggleClick,
        &TForm1::Button4toggleClick, &TForm1::Button5toggleClick, &TForm1::Button6toggleClick,
        &TForm1::Button7toggleClick, &TForm1::Button8toggleClick, &TForm1::Button9toggleClick,
        &TForm1::Button10toggleClick};
    for (int n = 1; n <= ChannelCount; ++n)
        onClick(channelToggle(n), toggles.at(n - 1));
    // The handler runs whenever the selected item changes, by the user or by code.
    connect(RadioGroupOptionItems, &QButtonGroup::idToggled, this,
            guarded([this](int /*id*/, bool checked) {
                if (checked)
                    RadioGroupOptionClick();
            }));
    onClick(ButtonValidation, &TForm1::ButtonValidationClick);
    onClick(ButtonHex, &TForm1::ButtonHexClick);
}
