// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Sequencer.h"
#include "ui/TForm1.h"

#include <QPushButton>

namespace {

// The paint buttons' own enabled flags are the lock that playback sets, whatever the panel's.
bool enabledInItself(const QWidget* widget) {
    return widget->isEnabledTo(widget->parentWidget());
}

} // namespace

void TForm1::ButtonChoix0Click() {
    PaintValue = QStringLiteral("0");
}

void TForm1::ButtonChoix1Click() {
    PaintValue = QStringLiteral("1");
}

void TForm1::StringGrid1SelectCell(int ACol, int ARow, bool& /*CanSelect*/) {
    if (enabledInItself(ButtonChoix0) && enabledInItself(ButtonChoix1))
        Sequencer1->paintCell(ACol, ARow, PaintValue);
}

void TForm1::ButtonNouveauPasClick() {
    Sequencer1->appendStep();
}

void TForm1::ButtonSupprimerpasClick() {
    Sequencer1->removeLastStep();
}
