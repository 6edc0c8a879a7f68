// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormUnderTest.h"

#include "core/OutputModel.h"
#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/ComLed.h"
#include "ui/SendOutputs.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"
#include "ui/WindowTitle.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

namespace {

// Finds the window's components, controls and actions by objectName while a test's window is being
// constructed, and keeps them as plain pointers for the test to use. The lookups share one helper
// that throws std::logic_error when nothing fits, so a renamed control stops the test at
// construction instead of leaving a null pointer to crash on later. The channel accessors build a
// name from a number and search again at each call, while the option and paint methods read the
// stored pointers. The objects found belong to the window's object tree, so the pointers must not
// be deleted or kept after the window is gone.
template <typename Object> Object* found(const QObject& window, const char* name) {
    // The search goes down through nested children and checks the type as well as the name: an
    // object called "Edit1" that is not a QLineEdit is not returned by found<QLineEdit>.
    auto* object = window.findChild<Object*>(QString::fromLatin1(name));
    // Null here means either that no object has the name or that the one that has it is of another
    // type; the message reads the same for both.
    if (!object)
        throw std::logic_error(std::string("the window has no ") + name);
    return object;
}

// Builds an objectName around a number: ("Button", 3, "toggle") gives "Button3toggle", and
// ("Labelv", 10) with the default suffix gives "Labelv10".
QByteArray numbered(const char* stem, int n, const char* suffix = "") {
    return QByteArray(stem) + QByteArray::number(n) + suffix;
}

} // namespace

// The TForm1 constructor has finished before this body runs, so the children it made can be found
// here.
FormUnderTest::FormUnderTest() {
    BoardLink1 = found<BoardLink>(*this, "BoardLink1");
    // Reached through the link instead of by name, so BoardLink1 has to be set first.
    ComPort1 = &BoardLink1->port();
    Sequencer1 = found<Sequencer>(*this, "Sequencer1");
    // Sequencer1 must likewise be found before its timer is asked for.
    Timer1 = &Sequencer1->timer();
    SequenceDocument1 = found<SequenceDocument>(*this, "SequenceDocument1");
    Outputs1 = found<OutputModel>(*this, "Outputs1");
    Output1 = found<WindowOutput>(*this, "Output1");
    Button9 = found<QPushButton>(*this, "Button9");
    Button1 = found<QPushButton>(*this, "Button1");
    Button2 = found<QPushButton>(*this, "Button2");
    Button1toggle = found<QPushButton>(*this, "Button1toggle");
    Button2toggle = found<QPushButton>(*this, "Button2toggle");
    Button3toggle = found<QPushButton>(*this, "Button3toggle");
    Button4toggle = found<QPushButton>(*this, "Button4toggle");
    Button5toggle = found<QPushButton>(*this, "Button5toggle");
    Button6toggle = found<QPushButton>(*this, "Button6toggle");
    Button7toggle = found<QPushButton>(*this, "Button7toggle");
    Button8toggle = found<QPushButton>(*this, "Button8toggle");
    Button9toggle = found<QPushButton>(*this, "Button9toggle");
    Button10toggle = found<QPushButton>(*this, "Button10toggle");
    ButtonValidation = found<QPushButton>(*this, "ButtonValidation");
    Button0 = found<QPushButton>(*this, "Button0");
    // Names are matched exactly: Button_1 and Button1 are two different buttons.
    Button_1 = found<QPushButton>(*this, "Button_1");
    Buttontoggle = found<QPushButton>(*this, "Buttontoggle");
    ButtonHex = found<QPushButton>(*this, "ButtonHex");
    ButtonOuvrir = found<QPushButton>(*this, "ButtonOuvrir");
    ButtonEnregistrer = found<QPushButton>(*this, "ButtonEnregistrer");
    ButtonChoix0 = found<QPushButton>(*this, "ButtonChoix0");
    ButtonChoix1 = found<QPushButton>(*this, "ButtonChoix1");
    ButtonLecture = found<QPushButton>(*this, "ButtonLecture");
    Buttonpasapas = found<QPushButton>(*this, "Buttonpasapas");
    ButtonNouveauPas = found<QPushButton>(*this, "ButtonNouveauPas");
    // Case counts too: this name ends in "pas", that of ActionSupprimerPas in "Pas".
    ButtonSupprimerpas = found<QPushButton>(*this, "ButtonSupprimerpas");
    ButtonStop = found<QPushButton>(*this, "ButtonStop");
    ButtonValidationDuree = found<QPushButton>(*this, "ButtonValidationDuree");
    ComLed1 = found<ComLed>(*this, "ComLed1");
    ComLed2 = found<ComLed>(*this, "ComLed2");
    ComLed3 = found<ComLed>(*this, "ComLed3");
    GroupBoxCommande10voies = found<QGroupBox>(*this, "GroupBoxCommande10voies");
    GroupBoxVoie1 = found<QGroupBox>(*this, "GroupBoxVoie1");
    GroupBoxVoie2 = found<QGroupBox>(*this, "GroupBoxVoie2");
    GroupBoxVoie3 = found<QGroupBox>(*this, "GroupBoxVoie3");
    GroupBoxVoie4 = found<QGroupBox>(*this, "GroupBoxVoie4");
    GroupBoxVoie5 = found<QGroupBox>(*this, "GroupBoxVoie5");
    GroupBoxVoie6 = found<QGroupBox>(*this, "GroupBoxVoie6");
    GroupBoxVoie7 = found<QGroupBox>(*this, "GroupBoxVoie7");
    GroupBoxVoie8 = found<QGroupBox>(*this, "GroupBoxVoie8");
    GroupBoxVoie9 = found<QGroupBox>(*this, "GroupBoxVoie9");
    GroupBoxVoie10 = found<QGroupBox>(*this, "GroupBoxVoie10");
    // The group is a plain QGroupBox; which item is selected is held by its radio buttons, looked
    // up separately below.
    RadioGroupOption = found<QGroupBox>(*this, "RadioGroupOption");
    GroupBoxSequenceur = found<QGroupBox>(*this, "GroupBoxSequenceur");
    Edit1 = found<QLineEdit>(*this, "Edit1");
    Edit2 = found<QLineEdit>(*this, "Edit2");
    Edit3 = found<QLineEdit>(*this, "Edit3");
    Edit4 = found<QLineEdit>(*this, "Edit4");
    Edit5 = found<QLineEdit>(*this, "Edit5");
    Edit6 = found<QLineEdit>(*this, "Edit6");
    Edit7 = found<QLineEdit>(*this, "Edit7");
    Edit8 = found<QLineEdit>(*this, "Edit8");
    Edit9 = found<QLineEdit>(*this, "Edit9");
    Edit10 = found<QLineEdit>(*this, "Edit10");
    EditNewValeurHex = found<QLineEdit>(*this, "EditNewValeurHex");
    EditValeurHex = found<QLineEdit>(*this, "EditValeurHex");
    EditPas = found<QLineEdit>(*this, "EditPas");
    EditPasnumero = found<QLineEdit>(*this, "EditPasnumero");
    Labelv1 = found<QLabel>(*this, "Labelv1");
    Labelv2 = found<QLabel>(*this, "Labelv2");
    Labelv3 = found<QLabel>(*this, "Labelv3");
    Labelv4 = found<QLabel>(*this, "Labelv4");
    Labelv5 = found<QLabel>(*this, "Labelv5");
    Labelv6 = found<QLabel>(*this, "Labelv6");
    Labelv7 = found<QLabel>(*this, "Labelv7");
    Labelv8 = found<QLabel>(*this, "Labelv8");
    Labelv9 = found<QLabel>(*this, "Labelv9");
    Labelv10 = found<QLabel>(*this, "Labelv10");
    Label2 = found<QLabel>(*this, "Label2");
    Label1 = found<QLabel>(*this, "Label1");
    LabelPas = found<QLabel>(*this, "LabelPas");
    Label3 = found<QLabel>(*this, "Label3");
    Label5 = found<QLabel>(*this, "Label5");
    RadioGroupOptionItem0 = found<QRadioButton>(*this, "RadioGroupOptionItem0");
    RadioGroupOptionItem1 = found<QRadioButton>(*this, "RadioGroupOptionItem1");
    StringGrid1 = found<StepGrid>(*this, "StringGrid1");
    // Actions are QObjects but not widgets; the same search finds them because it walks the object
    // tree, not the layout.
    ActionAnnuler = found<QAction>(*this, "ActionAnnuler");
    ActionRetablir = found<QAction>(*this, "ActionRetablir");
    ActionCouper = found<QAction>(*this, "ActionCouper");
    ActionCopier = found<QAction>(*this, "ActionCopier");
    ActionColler = found<QAction>(*this, "ActionColler");
    ActionInsererPas = found<QAction>(*this, "ActionInsererPas");
    ActionSupprimerPas = found<QAction>(*this, "ActionSupprimerPas");
    ActionOuvrir = found<QAction>(*this, "ActionOuvrir");
    ActionEnregistrer = found<QAction>(*this, "ActionEnregistrer");
    ActionExporter = found<QAction>(*this, "ActionExporter");
    ActionReleve = found<QAction>(*this, "ActionReleve");
}

// Static, so a test can compare titles without building a window.
QString FormUnderTest::caption() {
    return programCaption();
}

QLabel* FormUnderTest::channelLabel(int n) const {
    // The temporary QByteArray lives until the end of the full expression, so the pointer from
    // constData() stays valid during the search. A number without a matching label throws.
    return found<QLabel>(*this, numbered("Labelv", n).constData());
}

QLineEdit* FormUnderTest::channelHeading(int n) const {
    return found<QLineEdit>(*this, numbered("Edit", n).constData());
}

QPushButton* FormUnderTest::channelToggle(int n) const {
    return found<QPushButton>(*this, numbered("Button", n, "toggle").constData());
}

// Only item 0 is looked at, so 1 is also the answer when neither button is checked.
int FormUnderTest::optionItemIndex() const {
    return RadioGroupOptionItem0->isChecked() ? 0 : 1;
}

// Every index other than 0 selects item 1. setChecked emits toggled, not clicked, and emits
// nothing if the button is already checked.
void FormUnderTest::setOptionItemIndex(int index) {
    (index == 0 ? RadioGroupOptionItem0 : RadioGroupOptionItem1)->setChecked(true);
}

// Reads ButtonChoix0 alone: whenever it is not checked the value is "1", whatever ButtonChoix1
// shows.
QString FormUnderTest::PaintValue() const {
    return ButtonChoix0->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
}

// The leading :: is needed, as this method hides the free function of the same name; without it
// the call would look for a member taking two arguments.
void FormUnderTest::SendOutputs() {
    ::SendOutputs(*Output1, Outputs1->value());
}
