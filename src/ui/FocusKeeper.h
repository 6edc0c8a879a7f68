// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// Keeps the keyboard focus on a control of the window that can be seen. When the control that
// holds it is disabled (a button that locks itself, as "Ouverture du port" does), the focus goes
// on to the next control of the window's tab order that can take it, once the handler at work has
// done: a control that the same handler enables counts.
void keepFocusOnAControl(QWidget* window);
