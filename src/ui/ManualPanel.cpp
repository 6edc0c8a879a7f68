// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ManualPanel.h"

#include "core/BoardProfileInUse.h"
#include "core/HexEntryCheck.h"
#include "core/OutputModel.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorBoxes.h"
#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/SendOutputs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Voie 10, the most significant bit, is the leftmost column.
int channelColumnLeft(int n) {
    // Columns are 56 pixels apart for controls 49 wide, which leaves a gap of 7. Voie 10 starts at
    // 8 and voie 1 at 8 + 56 * 9 = 512, so the last column ends at 561, just before the
    // hexadecimal field at 568.
    return 8 + 56 * (ManualPanel::ChannelCount - n);
}

QString channelName(int n) {
    return QStringLiteral("Voie %1").arg(n);
}

// Builds an object name: "Button", 3 and "toggle" give "Button3toggle". The array is returned by
// value, so its constData() is valid only within the calling expression.
QByteArray numbered(const char* stem, int n, const char* suffix = "") {
    return QByteArray(stem) + QByteArray::number(n) + suffix;
}

// These are the ids given to the radio buttons in RadioGroupOptionItems; isDeferred compares the
// checked id with them.
constexpr int ImmediateItem = 0;
constexpr int DeferredItem = 1;

} // namespace

// Creates the controls, names them for screen readers, connects them and then fills them from the
// outputs. From there a command changes outputs_ first and, unless deferred, passes through send
// to output_; a refusal puts outputs_ back. Both are held by reference and must outlive the panel.
ManualPanel::ManualPanel(OutputModel& outputs, WindowOutput& output, QWidget* parent)
    : QGroupBox(QStringLiteral("Commande manuelle des 10 voies"), parent), outputs_(outputs),
      output_(output) {
    setObjectName(QStringLiteral("GroupBoxCommande10voies"));
    setGeometry(8, 48, 681, 257);
    QGroupBox* const panel = this;
    fillBackground(panel, tooltipBackColour());

    const QFont bold = pixelFont(11, true);
    const QFont bigBold = pixelFont(32, true);

    // Counts down so that the columns are created from left to right, the order in which Qt moves
    // the focus by default.
    for (int n = ChannelCount; n >= 1; --n) {
        const int left = channelColumnLeft(n);
        // The arrays start at voie 1, so voie 10 is at index 9, although it is created first.
        const auto at = std::size_t(n - 1);
        QLineEdit* heading = place(Edit.at(at), numbered("Edit", n).constData(), panel, left, 24,
                                   49, 21, channelName(n));
        heading->setFont(bold);
        setTextColour(heading, Qt::red);

        QGroupBox* box = place(GroupBoxVoie.at(at), numbered("GroupBoxVoie", n).constData(), panel,
                               left, 48, 49, 81, channelName(n));
        // The label is a child of its box, so its position is relative to that box and stays the
        // same for each channel.
        QLabel* state = place(Labelv.at(at), numbered("Labelv", n).constData(), box, 16, 24, 20, 37,
                              QStringLiteral("0"));
        state->setFont(bigBold);

        place(Buttontoggles.at(at), numbered("Button", n, "toggle").constData(), panel, left, 136,
              49, 25, QStringLiteral("Comp."));
    }

    place(RadioGroupOption, "RadioGroupOption", panel, 8, 176, 145, 73, QStringLiteral("Option"));
    place(RadioGroupOptionItem0, "RadioGroupOptionItem0", RadioGroupOption, 8, 20, 133, 20,
          QStringLiteral("Commande immédiate"));
    place(RadioGroupOptionItem1, "RadioGroupOptionItem1", RadioGroupOption, 8, 44, 133, 20,
          QStringLiteral("Commande différée"));
    RadioGroupOptionItems = new QButtonGroup(RadioGroupOption);
    RadioGroupOptionItems->addButton(RadioGroupOptionItem0, ImmediateItem);
    RadioGroupOptionItems->addButton(RadioGroupOptionItem1, DeferredItem);
    // Checked before idToggled is connected below, so that the initial choice neither emits
    // optionChanged nor runs the handler during construction.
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

    // For screen readers.
    for (int n = 1; n <= ChannelCount; ++n) {
        const auto at = std::size_t(n - 1);
        nameChannelState(Labelv.at(at), n);
        Edit.at(at)->setAccessibleName(QStringLiteral("Titre de la voie %1").arg(n));
        QPushButton* toggle = Buttontoggles.at(at);
        // The ten buttons share the caption "Comp.", so the number is added to tell them apart:
        // "Comp. voie 3".
        toggle->setAccessibleName(QStringLiteral("%1 voie %2").arg(toggle->text()).arg(n));
    }
    ButtonValidation->setAccessibleName(QStringLiteral("Validation de la commande"));
    ButtonHex->setAccessibleName(QStringLiteral("Validation de la valeur hexadécimale"));
    nameByCaption(Label2, EditNewValeurHex);
    nameByCaption(Label1, EditValeurHex);

    // The member pointer is copied into the connection, since the local variable is gone by the
    // time of a click. runGuarded calls its function before it returns, so the inner capture by
    // reference holds.
    const auto onClick = [this](QPushButton* button, void (ManualPanel::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    onClick(Button0, &ManualPanel::Button0Click);
    onClick(Button_1, &ManualPanel::Button_1Click);
    onClick(Buttontoggle, &ManualPanel::ButtontoggleClick);
    using Toggle = void (ManualPanel::*)();
    // The order must follow Buttontoggles, index 0 being voie 1. The array has ChannelCount
    // entries: with fewer handlers listed, the remaining ones would be null and a click would call
    // through a null pointer.
    static constexpr std::array<Toggle, ChannelCount> toggles{
        &ManualPanel::Button1toggleClick, &ManualPanel::Button2toggleClick,
        &ManualPanel::Button3toggleClick, &ManualPanel::Button4toggleClick,
        &ManualPanel::Button5toggleClick, &ManualPanel::Button6toggleClick,
        &ManualPanel::Button7toggleClick, &ManualPanel::Button8toggleClick,
        &ManualPanel::Button9toggleClick, &ManualPanel::Button10toggleClick};
    for (std::size_t at = 0; at < toggles.size(); ++at)
        onClick(Buttontoggles.at(at), toggles.at(at));
    // The handler runs whenever the selected item changes, by the user or by code.
    connect(RadioGroupOptionItems, &QButtonGroup::idToggled, this,
            guarded([this](int /*id*/, bool checked) {
                // A change of option toggles two buttons, the one left and the one chosen.
                // Reacting to the checked one alone runs the handler once, when checkedId already
                // gives the new option.
                if (checked)
                    RadioGroupOptionClick();
            }));
    onClick(ButtonValidation, &ManualPanel::ButtonValidationClick);
    onClick(ButtonHex, &ManualPanel::ButtonHexClick);

    // Replaces the "0" and "000" the controls were created with by the real states and values.
    showOutputs();
}

bool ManualPanel::isDeferred() const {
    return RadioGroupOptionItems->checkedId() == DeferredItem;
}

// If immediate mode was selected, this goes through idToggled to RadioGroupOptionClick, which
// emits optionChanged but sends nothing. If deferred mode was already selected, nothing happens.
void ManualPanel::selectDeferred() {
    RadioGroupOptionItem1->setChecked(true);
}

// Qt disables the children of a disabled panel but remembers each one's own setting, so
// ButtonValidation can be used only when both locks allow it.
void ManualPanel::applyLocks(const ControlLocks& locks) {
    setEnabled(locks.manualPanel);
    ButtonValidation->setEnabled(locks.commandValidation);
}

void ManualPanel::showOutputs() {
    const ChannelStates& states = outputs_.states();
    for (std::size_t at = 0; at < states.size(); ++at)
        Labelv.at(at)->setText(states.at(at));
    // This overwrites text being typed in the field and not yet confirmed by ButtonHex.
    EditNewValeurHex->setText(outputValueText(outputs_.value()));
    EditValeurHex->setText(outputValueText(outputs_.effectiveValue()));
}

// A copy of the profile is kept because send needs it later to put the channels' names into a
// refusal.
void ManualPanel::setProfile(const BoardProfile& profile) {
    profile_ = profile;
    for (std::size_t at = 0; at < std::size_t(ChannelCount); ++at) {
        const QString& name = profile.names.at(at);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 Edit.at(at), GroupBoxVoie.at(at), Labelv.at(at), Buttontoggles.at(at)}) {
            control->setToolTip(name);
            control->setAccessibleDescription(name);
        }
    }
}

// Expects outputs_ to hold `value` already; `before` is what it goes back to if the command is
// refused. SendOutputs reports a refusal as a text, and an empty one means there was none.
void ManualPanel::send(OutputValue value, OutputGuard::Command kind, OutputValue before) {
    const QString refusal = SendOutputs(output_, value, kind);
    if (!refusal.isEmpty()) {
        // Put back before the box comes up, so that the refused value is no longer held while the
        // user reads why.
        outputs_.setValue(before);
        showErrorBox(withChannelNames(refusal, profile_), QStringLiteral("Erreur"));
        return;
    }
    // An output switched on in a group turned the others off: the states say so.
    if (output_.commandedValue() != outputs_.value())
        outputs_.setValue(output_.commandedValue());
}

void ManualPanel::sendOutputs() {
    // No change was made just now, so the current value is its own fallback: a refusal leaves the
    // states prepared in deferred mode in place.
    send(outputs_.value(), OutputGuard::Command::Exact, outputs_.value());
}

// The old value must be read before the change, for send to go back to. In deferred mode the
// change stays in outputs_ until ButtonValidation or the return to immediate mode sends it. There
// is no test for an actual change: a second click on Button0 sends 0 again.
template <typename Change> void ManualPanel::runCommand(Change change) {
    const OutputValue before = outputs_.value();
    change();
    if (!isDeferred())
        send(outputs_.value(), OutputGuard::Command::Exact, before);
}

// Does not use runCommand because the kind of command depends on the state the channel ends up in.
// In deferred mode it returns before that choice, and the later validation sends the whole value
// as Exact.
void ManualPanel::toggleChannel(int n) {
    const OutputValue before = outputs_.value();
    outputs_.complementChannel(n);
    if (isDeferred())
        return;
    // One channel switched on wins over the others of its group, as relays of a motor are used.
    const bool on = outputs_.value() & BoardProfile::bitOf(n);
    // The bit was read after the complement: a channel that was off is now on and goes out as
    // Manual, and one just switched off goes out as Exact.
    send(outputs_.value(), on ? OutputGuard::Command::Manual : OutputGuard::Command::Exact, before);
}

void ManualPanel::Button0Click() {
    runCommand([this] { outputs_.setValue(0); });
}

void ManualPanel::Button_1Click() {
    runCommand([this] { outputs_.setValue(MaxOutputValue); });
}

void ManualPanel::ButtontoggleClick() {
    runCommand([this] { outputs_.complementAll(); });
}

void ManualPanel::Button1toggleClick() {
    toggleChannel(1);
}
void ManualPanel::Button2toggleClick() {
    toggleChannel(2);
}
void ManualPanel::Button3toggleClick() {
    toggleChannel(3);
}
void ManualPanel::Button4toggleClick() {
    toggleChannel(4);
}
void ManualPanel::Button5toggleClick() {
    toggleChannel(5);
}
void ManualPanel::Button6toggleClick() {
    toggleChannel(6);
}
void ManualPanel::Button7toggleClick() {
    toggleChannel(7);
}
void ManualPanel::Button8toggleClick() {
    toggleChannel(8);
}
void ManualPanel::Button9toggleClick() {
    toggleChannel(9);
}
void ManualPanel::Button10toggleClick() {
    toggleChannel(10);
}

// Runs only when the selection changes. Going to immediate mode sends at once, so that every
// change made while deferred reaches the board.
void ManualPanel::RadioGroupOptionClick() {
    // Emitted for both options and before any send, so directly connected slots have run by the
    // time a refusal can bring up its box.
    emit optionChanged();
    if (!isDeferred())
        sendOutputs();
}

// Does not look at the option itself; applyLocks decides when the button can be pressed.
void ManualPanel::ButtonValidationClick() {
    sendOutputs();
}

// A valid value goes out at once whatever the send option: the user confirmed it with this
// button. The field then shows the value sent, which is the typed text.
void ManualPanel::ButtonHexClick() {
    const auto checked = checkHexEntry(EditNewValeurHex->text());
    if (const auto* error = std::get_if<HexEntryError>(&checked)) {
        showErrorBox(error->text, error->caption);
        // Only the field is emptied: outputs_ keeps its value and nothing is sent.
        EditNewValeurHex->clear();
        return;
    }
    const OutputValue value = std::get<OutputValue>(checked);
    const OutputValue before = outputs_.value();
    // Set before the call because send compares outputs_ with the value actually commanded and
    // corrects it if they differ.
    outputs_.setValue(value);
    send(value, OutputGuard::Command::Exact, before);
}
