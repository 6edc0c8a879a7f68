// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/BoardLink.h"
#include "ui/ErrorBoxes.h"
#include "ui/SetupDialog.h"
#include "ui/TForm1.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

namespace {

// The window as "Fermeture du port" leaves it, once the port is closed.
void showPortClosed(TForm1& form) {
    // Playback first: a box's nested event loop would go on ticking.
    form.Sequencer1->halt();
    form.applyControlLocks();
    form.setOptionItemIndex(1);
    form.ButtonValidation->setEnabled(true);
}

} // namespace

void TForm1::Button1Click() {
    BoardLink1->open();
    // Whatever a playback had locked when the port was closed, playback starts afresh.
    manualPanelGivenBack_ = false;
    Sequencer1->stop();
    applyControlLocks();
}

void TForm1::Button2Click() {
    BoardLink1->close();
    showPortClosed(*this);
}

void TForm1::Button9Click() {
    showSetupDialog(BoardLink1->settings(), this);
}

void TForm1::ComPort1Lost(const QString& /*reason*/) {
    // Closed state first, playback included: the box's nested event loop would go on ticking.
    manualPanelGivenBack_ = false;
    showPortClosed(*this);
    showErrorBox(QStringLiteral("Liaison perdue avec la carte : le port %1 a été fermé.\n"
                                "Vérifiez le câble ou l'adaptateur, puis cliquez sur "
                                "« Ouverture du port ».")
                     .arg(BoardLink1->settings().port),
                 QStringLiteral("Erreur RS232"));
}
