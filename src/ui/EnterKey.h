// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// Enter (either key) clicks the focused button of the window, as Space does. The toolkit does
// that only for a dialog's default buttons, whose frame would change the window's look.
void clickButtonsOnEnter(QWidget* window);
