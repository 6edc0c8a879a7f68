// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FormLook.h"
#include "ui/HandlerGuard.h"
#include "ui/Placement.h"
#include "ui/StepGrid.h"
#include "ui/TForm1.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TForm1::createSequencerPanel(QWidget* client) {
    place(GroupBoxSequenceur, "GroupBoxSequenceur", client, 8, 312, 681, 273,
          QStringLiteral("Séquenceur automatique"));
    QGroupBox* panel = GroupBoxSequenceur;
    fillBackground(panel, tooltipBackColour());
    panel->setEnabled(false);

    // The grid shows the sequencer's table, so the sequencer comes first.
    Sequencer1 = new Sequencer(this);
    Sequencer1->setObjectName(QStringLiteral("Sequencer1"));

    // Created in tab order.
    place(StringGrid1, "StringGrid1", panel, 10, 15, 655, 178, std::as_const(*Sequencer1));
    place(ButtonOuvrir, "ButtonOuvrir", panel, 552, 200, 121, 25,
          QStringLiteral("Ouvrir une séquence"));
    place(ButtonEnregistrer, "ButtonEnregistrer", panel, 552, 232, 121, 25,
          QStringLiteral("Enregistrer la séquence"));
    place(ButtonChoix0, "ButtonChoix0", panel, 8, 200, 33, 25, QStringLiteral("0"));
    place(ButtonChoix1, "ButtonChoix1", panel, 8, 232, 33, 25, QStringLiteral("1"));
    place(EditPas, "EditPas", panel, 424, 232, 49, 21, QStringLiteral("1000"));
    place(ButtonLecture, "ButtonLecture", panel, 208, 200, 105, 25,
          QStringLiteral("Lecture continue"));
    place(Buttonpasapas, "Buttonpasapas", panel, 208, 232, 105, 25,
          QStringLiteral("Lecture pas à pas"));
    place(ButtonNouveauPas, "ButtonNouveauPas", panel, 56, 200, 129, 25,
          QStringLiteral("Nouveau pas"));
    place(ButtonSupprimerpas, "ButtonSupprimerpas", panel, 56, 232, 129, 25,
          QStringLiteral("Supprimer le dernier pas"));
    place(ButtonStop, "ButtonStop", panel, 320, 200, 73, 25, QStringLiteral("Arrêt"));
    place(EditPasnumero, "EditPasnumero", panel, 488, 200, 49, 21, QStringLiteral("1"));
    EditPasnumero->setReadOnly(true);
    place(ButtonValidationDuree, "ButtonValidationDuree", panel, 480, 232, 65, 25,
          QStringLiteral("Validation"));
    place(LabelPas, "LabelPas", panel, 320, 236, 94, 13, QStringLiteral("Durée d'un pas (ms)"));
    place(Label3, "Label3", panel, 448, 204, 31, 13, QStringLiteral("Pas n°"));
}

void TForm1::connectSequencerPanel() {
    onClick(ButtonChoix0, &TForm1::ButtonChoix0Click);
    onClick(ButtonChoix1, &TForm1::ButtonChoix1Click);
    onClick(ButtonNouveauPas, &TForm1::ButtonNouveauPasClick);
    onClick(ButtonSupprimerpas, &TForm1::ButtonSupprimerpasClick);
    onClick(ButtonLecture, &TForm1::ButtonLectureClick);
    onClick(Buttonpasapas, &TForm1::ButtonpasapasClick);
    onClick(ButtonStop, &TForm1::ButtonStopClick);
    onClick(ButtonValidationDuree, &TForm1::ButtonValidationDureeClick);
    onClick(ButtonOuvrir, &TForm1::ButtonOuvrirClick);
    onClick(ButtonEnregistrer, &TForm1::ButtonEnregistrerClick);
    connect(StringGrid1, &StepGrid::selectCell, this, guarded([this](int col, int row) {
                bool canSelect = true;
                StringGrid1SelectCell(col, row, canSelect);
            }));
    // The tick runs through the window's handler, under the guard like every event.
    disconnect(Timer1, &PlaybackTimer::timeout, Sequencer1, nullptr);
    connect(Timer1, &PlaybackTimer::timeout, this,
            [this] { runGuarded([this] { Timer1Timer(); }); });
    connectSequencer();
}
