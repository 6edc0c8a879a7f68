// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/EnterKey.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

// Turns a press of Enter into a click on the button that receives it. A single filter, owned by
// the window, serves the buttons Tab can reach; those added after the call are not covered.
class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that one is ignored; Ctrl+Enter goes
        // through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A held key clicks once, as Space does.
        if (!key->isAutoRepeat())
            static_cast<QAbstractButton*>(watched)->click();
        // Repeats are consumed too, though they click nothing.
        return true;
    }
};

} // namespace

void clickButtonsOnEnter(QWidget* window) {
    auto* filter = new EnterClicks(window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->focusPolicy() & Qt::TabFocus)
            button->installEventFilter(filter);
}
