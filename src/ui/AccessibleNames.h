// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class ComLed;
class QLabel;
class QLineEdit;
class QPushButton;

// Names for screen readers, for each panel to give its own controls: the caption a control
// shows first, then what tells it apart ("Comp. voie 3"). Nothing visible changes.

// A light, read as an indicator whose description says whether it is lit.
void nameLight(ComLed* light, const QString& name);
// The label whose caption is the state of Voie n: named after its channel, its caption read as
// its state.
void nameChannelState(QLabel* state, int n);
// A field and the caption beside it: the field takes the caption as its name, and the caption
// points to it, as a label of a form does.
void nameByCaption(QLabel* label, QLineEdit* field);
// A paint button also says whether it is the value cells receive: named again when that changes.
void namePaintButton(QPushButton* paint);
