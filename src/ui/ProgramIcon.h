// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

// The program's icon in every size built into the program (the installed icon's sizes), for the
// window: a size is decoded only when something asks for it. The window system asks for all of
// them when a window is created; a program started on a display that shows no icons (the
// offscreen platform) decodes none.
QIcon programIcon();
