// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/HexEntryCheck.h"
#include "ui/ErrorBoxes.h"
#include "ui/FormLook.h"
#include "ui/Placement.h"
#include "ui/TForm1.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

template <typename Widget> using Members = std::array<Widget * TForm1::*, TForm1::ChannelCount>;

constexpr Members<QLabel> channelLabels{
    &TForm1::Labelv1, &TForm1::Labelv2, &TForm1::Labelv3, &TForm1::Labelv4, &TForm1::Labelv5,
    &TForm1::Labelv6, &TForm1::Labelv7, &TForm1::Labelv8, &TForm1::Labelv9, &TForm1::Labelv10};
constexpr Members<QLineEdit> channelHeadings{
    &TForm1::Edit1, &TForm1::Edit2, &TForm1::Edit3, &TForm1::Edit4, &TForm1::Edit5,
    &TForm1::Edit6, &TForm1::Edit7, &TForm1::Edit8, &TForm1::Edit9, &TForm1::Edit10};
constexpr Members<QGroupBox> channelBoxes{
    &TForm1::GroupBoxVoie1, &TForm1::GroupBoxVoie2, &TForm1::GroupBoxVoie3, &TForm1::GroupBoxVoie4,
    &TForm1::GroupBoxVoie5, &TForm1::GroupBoxVoie6, &TForm1::GroupBoxVoie7, &TForm1::GroupBoxVoie8,
    &TForm1::GroupBoxVoie9, &TForm1::GroupBoxVoie10};
constexpr Members<QPushButton> channelToggles{
    &TForm1::Button1toggle, &TForm1::Button2toggle, &TForm1::Button3toggle, &TForm1::Button4toggle,
    &TForm1::Button5toggle, &TForm1::Button6toggle, &TForm1::Button7toggle, &TForm1::Button8toggle,
    &TForm1::Button9toggle, &TForm1::Button10toggle};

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

constexpr int ImmediateItem = 0;

// Every manual command: change the states, show the value about to go out, and send it only in
// "Commande immédiate", one frame per click even when nothing changed.
template <typename Change> void runManualCommand(TForm1& form, Change change) {
    change();
    form.RefreshNewValue();
    if (form.optionItemIndex() == ImmediateItem)
        form.SendOutputs();
}

void toggleChannel(TForm1& form, int n) {
    runManualCommand(form, [&] {
        QLabel* state = form.channelLabel(n);
        state->setText(complementOf(state->text()));
    });
}

} // namespace

void TForm1::createManualPanel(QWidget* client) {
    place(GroupBoxCommande10voies, "GroupBoxCommande10voies", client, 8, 48, 681, 257,
          QStringLiteral("Commande manuelle des 10 voies"));
    QGroupBox* panel = GroupBoxCommande10voies;
    fillBackground(panel, tooltipBackColour());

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

QLabel*& TForm1::channelLabelSlot(int n) {
    return this->*channelLabels.at(n - 1);
}
QLineEdit*& TForm1::channelHeadingSlot(int n) {
    return this->*channelHeadings.at(n - 1);
}
QGroupBox*& TForm1::channelBoxSlot(int n) {
    return this->*channelBoxes.at(n - 1);
}
QPushButton*& TForm1::channelToggleSlot(int n) {
    return this->*channelToggles.at(n - 1);
}

QLabel* TForm1::channelLabel(int n) const {
    return this->*channelLabels.at(n - 1);
}
QLineEdit* TForm1::channelHeading(int n) const {
    return this->*channelHeadings.at(n - 1);
}
QPushButton* TForm1::channelToggle(int n) const {
    return this->*channelToggles.at(n - 1);
}

ChannelStates TForm1::channelStates() const {
    ChannelStates states;
    for (int n = 1; n <= ChannelCount; ++n)
        states.at(n - 1) = channelLabel(n)->text();
    return states;
}

void TForm1::setChannelStates(const ChannelStates& states) {
    for (int n = 1; n <= ChannelCount; ++n)
        channelLabel(n)->setText(states.at(n - 1));
}

int TForm1::optionItemIndex() const {
    return RadioGroupOptionItems->checkedId();
}

void TForm1::setOptionItemIndex(int index) {
    RadioGroupOptionItems->button(index)->setChecked(true);
}

void TForm1::RefreshNewValue() {
    EditNewValeurHex->setText(outputValueText(outputValueOfStates(channelStates())));
}

void TForm1::Button0Click() {
    runManualCommand(*this, [this] { setChannelStates(channelStatesOf(0)); });
}

void TForm1::Button_1Click() {
    runManualCommand(*this, [this] { setChannelStates(channelStatesOf(MaxOutputValue)); });
}

void TForm1::ButtontoggleClick() {
    runManualCommand(*this, [this] {
        ChannelStates states = channelStates();
        for (QString& state : states)
            state = complementOf(state);
        setChannelStates(states);
    });
}

void TForm1::Button1toggleClick() {
    toggleChannel(*this, 1);
}
void TForm1::Button2toggleClick() {
    toggleChannel(*this, 2);
}
void TForm1::Button3toggleClick() {
    toggleChannel(*this, 3);
}
void TForm1::Button4toggleClick() {
    toggleChannel(*this, 4);
}
void TForm1::Button5toggleClick() {
    toggleChannel(*this, 5);
}
void TForm1::Button6toggleClick() {
    toggleChannel(*this, 6);
}
void TForm1::Button7toggleClick() {
    toggleChannel(*this, 7);
}
void TForm1::Button8toggleClick() {
    toggleChannel(*this, 8);
}
void TForm1::Button9toggleClick() {
    toggleChannel(*this, 9);
}
void TForm1::Button10toggleClick() {
    toggleChannel(*this, 10);
}

// Runs only when the selection changes. Going to immediate mode sends at once, so that every
// change made while deferred reaches the board.
void TForm1::RadioGroupOptionClick() {
    if (optionItemIndex() == ImmediateItem) {
        ButtonValidation->setEnabled(false);
        SendOutputs();
    } else {
        ButtonValidation->setEnabled(true);
    }
}

void TForm1::ButtonValidationClick() {
    SendOutputs();
}

// A valid value goes out at once whatever the send option: the user confirmed it with this
// button. The field keeps the typed text, which is then the value sent.
void TForm1::ButtonHexClick() {
    const auto checked = checkHexEntry(EditNewValeurHex->text());
    if (const auto* error = std::get_if<HexEntryError>(&checked)) {
        showErrorBox(error->text, error->caption);
        EditNewValeurHex->clear();
        return;
    }
    setChannelStates(channelStatesOf(std::get<OutputValue>(checked)));
    SendOutputs();
}
