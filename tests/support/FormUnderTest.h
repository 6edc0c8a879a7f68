// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/TForm1.h"

#include <QString>

class BoardLink;
class ComLed;
class ComPort;
class OutputModel;
class PlaybackTimer;
class SequenceDocument;
class Sequencer;
class StepGrid;
class WindowOutput;
class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The window as tests drive it: its components and controls found by their objectName, as
// screen readers and the user's tools find them, under the names the window gives them.
class FormUnderTest : public TForm1 {
public:
    FormUnderTest();

    static constexpr int ChannelCount = 10;
    // The program's caption, as the title begins.
    static QString caption();

    // Labelv<n>, Edit<n>, Button<n>toggle for n = 1..10.
    QLabel* channelLabel(int n) const;
    QLineEdit* channelHeading(int n) const;
    QPushButton* channelToggle(int n) const;
    // The selected item of RadioGroupOption (0 or 1); selecting another runs its handler.
    int optionItemIndex() const;
    void setOptionItemIndex(int index);
    // The value the paint buttons give the cells, "0" or "1": the one that shows pressed.
    QString PaintValue() const;
    // Sends what the outputs hold, as "Validation" does.
    void SendOutputs();

    // ---- Components ----
    BoardLink* BoardLink1 = nullptr;
    ComPort* ComPort1 = nullptr;
    Sequencer* Sequencer1 = nullptr;
    PlaybackTimer* Timer1 = nullptr;
    SequenceDocument* SequenceDocument1 = nullptr;
    OutputModel* Outputs1 = nullptr;
    WindowOutput* Output1 = nullptr;

    // ---- Controls ----
    QPushButton* Button9 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1toggle = nullptr;
    QPushButton* Button2toggle = nullptr;
    QPushButton* Button3toggle = nullptr;
    QPushButton* Button4toggle = nullptr;
    QPushButton* Button5toggle = nullptr;
    QPushButton* Button6toggle = nullptr;
    QPushButton* Button7toggle = nullptr;
    QPushButton* Button8toggle = nullptr;
    QPushButton* Button9toggle = nullptr;
    QPushButton* Button10toggle = nullptr;
    QPushButton* ButtonValidation = nullptr;
    QPushButton* Button0 = nullptr;
    QPushButton* Button_1 = nullptr;
    QPushButton* Buttontoggle = nullptr;
    QPushButton* ButtonHex = nullptr;
    QPushButton* ButtonOuvrir = nullptr;
    QPushButton* ButtonEnregistrer = nullptr;
    QPushButton* ButtonChoix0 = nullptr;
    QPushButton* ButtonChoix1 = nullptr;
    QPushButton* ButtonLecture = nullptr;
    QPushButton* Buttonpasapas = nullptr;
    QPushButton* ButtonNouveauPas = nullptr;
    QPushButton* ButtonSupprimerpas = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonValidationDuree = nullptr;
    ComLed* ComLed1 = nullptr;
    ComLed* ComLed2 = nullptr;
    ComLed* ComLed3 = nullptr;
    QGroupBox* GroupBoxCommande10voies = nullptr;
    QGroupBox* GroupBoxVoie1 = nullptr;
    QGroupBox* GroupBoxVoie2 = nullptr;
    QGroupBox* GroupBoxVoie3 = nullptr;
    QGroupBox* GroupBoxVoie4 = nullptr;
    QGroupBox* GroupBoxVoie5 = nullptr;
    QGroupBox* GroupBoxVoie6 = nullptr;
    QGroupBox* GroupBoxVoie7 = nullptr;
    QGroupBox* GroupBoxVoie8 = nullptr;
    QGroupBox* GroupBoxVoie9 = nullptr;
    QGroupBox* GroupBoxVoie10 = nullptr;
    QGroupBox* RadioGroupOption = nullptr;
    QGroupBox* GroupBoxSequenceur = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* EditNewValeurHex = nullptr;
    QLineEdit* EditValeurHex = nullptr;
    QLineEdit* EditPas = nullptr;
    QLineEdit* EditPasnumero = nullptr;
    QLabel* Labelv1 = nullptr;
    QLabel* Labelv2 = nullptr;
    QLabel* Labelv3 = nullptr;
    QLabel* Labelv4 = nullptr;
    QLabel* Labelv5 = nullptr;
    QLabel* Labelv6 = nullptr;
    QLabel* Labelv7 = nullptr;
    QLabel* Labelv8 = nullptr;
    QLabel* Labelv9 = nullptr;
    QLabel* Labelv10 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LabelPas = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QRadioButton* RadioGroupOptionItem0 = nullptr;
    QRadioButton* RadioGroupOptionItem1 = nullptr;
    StepGrid* StringGrid1 = nullptr;
    QAction* ActionAnnuler = nullptr;
    QAction* ActionRetablir = nullptr;
    QAction* ActionCouper = nullptr;
    QAction* ActionCopier = nullptr;
    QAction* ActionColler = nullptr;
    QAction* ActionInsererPas = nullptr;
    QAction* ActionSupprimerPas = nullptr;
    QAction* ActionOuvrir = nullptr;
    QAction* ActionEnregistrer = nullptr;
    QAction* ActionExporter = nullptr; // "Exporter…", Ctrl+E
    QAction* ActionReleve = nullptr;   // "Relevé de la dernière lecture"
};
