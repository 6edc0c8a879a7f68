// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FormLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

QColor lightFaceColour() {
    return QApplication::palette().color(QPalette::Midlight);
}

QColor tooltipBackColour() {
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QFont pixelFont(int pixels, bool bold, bool italic) {
    QFont font = QApplication::font();
    // The layout was drawn for a narrow sans-serif face; wider faces would clip the captions.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica"), font.family()});
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

namespace {

// Room the style leaves around a push button's caption.
constexpr int ButtonMargin = 8;

void narrowToFit(QWidget* widget, const QString& caption, int room) {
    const int needed = QFontMetrics(widget->font()).horizontalAdvance(caption);
    if (needed <= room || needed == 0)
        return;
    QFont font = widget->font();
    // Stretches in steps of 5 % share their font engines, which are costly to load.
    font.setStretch(std::max(50, 100 * room / needed / 5 * 5));
    widget->setFont(font);
}

} // namespace

void narrowCaptionsToFit(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>())
        narrowToFit(label, label->text(), label->width());
    for (QPushButton* button : root->findChildren<QPushButton*>())
        narrowToFit(button, button->text(), button->width() - ButtonMargin);
}
