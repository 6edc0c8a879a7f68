// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class TForm1;

// Gives every control of the window that takes input or shows a state a name of its own for
// screen readers: the caption it shows, then what tells it apart ("Comp. voie 3"), and, for the
// channel states, their state as description. Nothing visible changes.
void nameForScreenReaders(TForm1& form);
