// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SetupDialog.h"

#include "link/LineSettingNames.h"
#include "link/PortList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

#include <utility>
#include <vector>

namespace {

// Item data standing for "Custom" in the lists that have it.
constexpr int CustomChoice = -1;

using Choices = std::vector<std::pair<const char*, int>>;

// Each item's data is the rate itself, so the current setting can be found by value. "Custom"
// carries -1 here, which chosen() turns into PortSettings::customBaudRate. The list is built on
// the first call and shared afterwards.
const Choices& baudRateChoices() {
    static const Choices choices{
        {"Custom", CustomChoice}, {"110", 110},       {"300", 300},       {"600", 600},
        {"1200", 1200},           {"2400", 2400},     {"4800", 4800},     {"9600", 9600},
        {"14400", 14400},         {"19200", 19200},   {"38400", 38400},   {"56000", 56000},
        {"57600", 57600},         {"115200", 115200}, {"128000", 128000}, {"256000", 256000},
    };
    return choices;
}

// The settings under their shared names, in the order of their values.
template <typename T, std::size_t N>
Choices choicesOf(const std::array<NamedSetting<T>, N>& names) {
    Choices choices;
    for (const auto& [name, value] : names) {
        // Only the pointer to the name is stored, so the text must outlive the list. Enum values
        // become ints, the form in which the combo boxes hold them and chosen() casts them back.
        choices.emplace_back(name, int(value));
    }
    return choices;
}

const Choices& dataBitsChoices() {
    static const Choices choices = choicesOf(DataBitsNames);
    return choices;
}

const Choices& stopBitsChoices() {
    static const Choices choices = choicesOf(StopBitsNames);
    return choices;
}

const Choices& parityChoices() {
    static const Choices choices = choicesOf(ParityNames);
    return choices;
}

// In the dialog's own order, with "Custom", which leaves the flow control as it is.
const Choices& flowControlChoices() {
    // The lambda runs once, on the first call, and lets the list be const although it is filled
    // step by step.
    static const Choices choices = [] {
        Choices list;
        for (const FlowControl flow :
             {FlowControl::Hardware, FlowControl::Software, FlowControl::None}) {
            list.emplace_back(settingName(FlowControlNames, flow), int(flow));
        }
        list.emplace_back("Custom", CustomChoice);
        return list;
    }();
    return choices;
}

// The list is made without a parent; it gets one when the constructor puts it in the grid layout.
QComboBox* choiceList(const char* name, const Choices& choices, int current) {
    auto* list = new QComboBox;
    list->setObjectName(QLatin1String(name));
    for (const auto& [text, value] : choices) {
        list->addItem(QLatin1String(text), value);
    }
    // The first item added becomes current by itself, so the index is set even when nothing
    // matches: for a rate of 250000 findData gives -1, which leaves the list blank instead of
    // showing "Custom".
    list->setCurrentIndex(list->findData(current));
    return list;
}

// An empty result means that nothing is chosen, which differs from "Custom", a real choice whose
// data is -1.
std::optional<int> choiceOf(const QComboBox* list) {
    if (list->currentIndex() < 0) {
        return std::nullopt;
    }
    return list->currentData().toInt();
}

} // namespace

SetupDialog::SetupDialog(const PortSettings& current, const QStringList& ports, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setup"));

    port_ = new QComboBox;
    port_->setObjectName(QStringLiteral("ComboPort"));
    port_->setEditable(true);
    // A typed path stays in the edit field; pressing Enter does not add it to the list.
    port_->setInsertPolicy(QComboBox::NoInsert);
    port_->addItems(ports);
    port_->setCurrentIndex(
        port_->findText(current.port, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // This comes after the index is set, because setting it to -1 clears the edit field.
    if (port_->currentIndex() < 0) {
        port_->setEditText(current.port); // typed earlier: kept, though not in the list
    }
    baudRate_ = choiceList("ComboBaudRate", baudRateChoices(), current.baudRate);
    dataBits_ = choiceList("ComboDataBits", dataBitsChoices(), current.dataBits);
    stopBits_ = choiceList("ComboStopBits", stopBitsChoices(), int(current.stopBits));
    parity_ = choiceList("ComboParity", parityChoices(), int(current.parity));
    flowControl_ = choiceList("ComboFlowControl", flowControlChoices(), int(current.flowControl));

    auto* settings = new QGroupBox(QStringLiteral(" Settings "));
    settings->setObjectName(QStringLiteral("GroupSettings"));
    auto* grid = new QGridLayout(settings);
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Port", port_},          {"Baud rate", baudRate_}, {"Data bits", dataBits_},
        {"Stop bits", stopBits_}, {"Parity", parity_},      {"Flow control", flowControl_},
    };
    int row = 0;
    for (const auto& [label, list] : rows) {
        auto* caption = new QLabel(QLatin1String(label));
        caption->setBuddy(list);
        grid->addWidget(caption, row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    }
    // The dialog cannot be widened by hand, so the field needs room for about 24 characters from
    // the start.
    port_->setMinimumContentsLength(24);

    // Own buttons rather than standard ones: their texts stay as they are under any language.
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(settings);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Works on its own copy of the settings, so whatever the lists leave open keeps the caller's
// value.
PortSettings SetupDialog::chosen(PortSettings base) const {
    base.port = port_->currentText().trimmed();
    if (const auto rate = choiceOf(baudRate_)) {
        // The marker -1 must not reach the settings as a rate.
        base.baudRate = *rate == CustomChoice ? PortSettings::customBaudRate : *rate;
    }
    if (const auto bits = choiceOf(dataBits_)) {
        base.dataBits = *bits;
    }
    if (const auto stop = choiceOf(stopBits_)) {
        base.stopBits = StopBits(*stop);
    }
    if (const auto parity = choiceOf(parity_)) {
        base.parity = Parity(*parity);
    }
    // "Custom" is skipped here, since -1 is no FlowControl value to cast to.
    if (const auto flow = choiceOf(flowControl_); flow && *flow != CustomChoice) {
        base.flowControl = FlowControl(*flow);
    }
    return base;
}

void SetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* shownOn = screen()) {
        // With an available area of 1920 by 1040 at the origin and a dialog of 300 by 240, the
        // centres are (959, 519) and (149, 119), so it moves to (810, 400).
        move(shownOn->availableGeometry().center() - rect().center());
    }
}

void showSetupDialog(PortSettings& settings, QWidget* parent) {
    SetupDialog dialog(settings, availablePortNames(), parent);
    // exec() blocks until the dialog closes; its lists still exist afterwards, so chosen() can
    // read them. Any result but Accepted leaves the settings untouched.
    if (dialog.exec() == QDialog::Accepted) {
        settings = dialog.chosen(settings);
    }
}
