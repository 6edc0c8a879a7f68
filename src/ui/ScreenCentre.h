// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// Places a top-level window in the middle of its screen's available area. A window larger than
// that area keeps its top left corner inside it, so that its title bar stays in reach.
void centreOnScreen(QWidget* window);

// Centres the window on its screen when it is first shown, unless it is shown maximised,
// minimised or full screen; later shows keep the place the user gave it.
void centreOnScreenWhenFirstShown(QWidget* window);
