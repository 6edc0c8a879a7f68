// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ComLed.h"

#include <QPainter>

namespace {
// Draws a round light whose colour comes from its kind and its lit state. setLit changes the
// state, then the spoken description, then has paintEvent run, which asks currentColour for the
// fill.
constexpr int LightDiameter = 15;
}

ComLed::ComLed(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needed here because setLit(false) on a new light changes nothing and returns early.
    describeState();
}

void ComLed::describeState() {
    setAccessibleDescription(lit_ ? QStringLiteral("allumé") : QStringLiteral("éteint"));
}

QColor ComLed::currentColour() const {
    if (kind_ == Kind::Green)
        return lit_ ? QColor(0, 255, 0) : QColor(0, 128, 0);
    return lit_ ? QColor(255, 255, 0) : QColor(128, 128, 0);
}

void ComLed::setLit(bool lit) {
    if (lit_ == lit)
        return;
    lit_ = lit;
    describeState();
    // update() would wait for the event loop, which a running handler holds up.
    repaint();
}

void ComLed::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF light((width() - LightDiameter) / 2.0, (height() - LightDiameter) / 2.0,
                       LightDiameter, LightDiameter);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(currentColour());
    // Half a pixel in on each side, so that the outline, one pixel wide, stays within the 15-pixel
    // square.
    painter.drawEllipse(light.adjusted(0.5, 0.5, -0.5, -0.5));
}
