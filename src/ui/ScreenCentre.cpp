// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ScreenCentre.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Watches the window's first show: it comes before the window is mapped, so the window
// appears in its place at once.
class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!(window->windowState() &
              (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            centreOnScreen(window);
        window->removeEventFilter(this);
        deleteLater();
        return false;
    }
};

} // namespace

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    window->move(area.x() + std::max(0, (area.width() - frame.width()) / 2),
                 area.y() + std::max(0, (area.height() - frame.height()) / 2));
}

void centreOnScreenWhenFirstShown(QWidget* window) {
    new FirstShowCentring(window);
}
