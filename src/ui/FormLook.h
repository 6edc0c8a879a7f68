// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The window's look: the toolkit's nearest equivalents of the system colours it was drawn with.
QColor lightFaceColour();   // the light 3-D colour of the window itself
QColor tooltipBackColour(); // the tooltip background that fills both panels
inline const QColor aquaColour{0, 255, 255};
inline const QColor purpleColour{128, 0, 128};

// The default sans-serif font at a height given in pixels.
QFont pixelFont(int pixels, bool bold = false, bool italic = false);

void setTextColour(QWidget* widget, const QColor& colour);
void fillBackground(QWidget* widget, const QColor& colour);

// The layout's sizes were drawn for a narrower face than this system's: a label or push button
// whose caption would be clipped gets its font narrowed (same height) until the caption fits.
void narrowCaptionsToFit(QWidget* root);
