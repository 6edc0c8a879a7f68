/*
 * Gives widgets their colours and fonts in a layout measured in pixels. The two colours are read
 * from the application's palette at each call, so one that was already applied does not follow a
 * later theme change.
 */
#include "app/FormLook.h"

#include <QApplication>
#include <QPalette>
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
    // A size in pixels replaces the point size, so the text does not grow with the screen's font
    // resolution.
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Labels, entry fields and buttons draw their text from different roles, hence all three.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this, a plain child widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}
