// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FocusKeeper.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

bool takesTabFocus(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && widget->isEnabled() && widget->isVisibleTo(window) &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(QWidget* window) : QObject(window), window_(window) {
        connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusChanged);
    }

private:
    void focusChanged(QWidget* old, QWidget* /*now*/) {
        // The toolkit moves the focus on at once, to whatever can take it at that moment; the
        // handler that disabled the control may not have enabled the next one yet.
        if (!old || old->isEnabled() || old->window() != window_ || lost_)
            return;
        lost_ = old;
        QMetaObject::invokeMethod(this, &FocusKeeper::moveOn, Qt::QueuedConnection);
    }

    void moveOn() {
        QWidget* from = lost_;
        lost_ = nullptr;
        if (!from)
            return;
        for (QWidget* next = from->nextInFocusChain(); next != from;
             next = next->nextInFocusChain()) {
            if (takesTabFocus(next, window_)) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    QWidget* window_;
    QPointer<QWidget> lost_;
};

} // namespace

void keepFocusOnAControl(QWidget* window) {
    new FocusKeeper(window);
}
