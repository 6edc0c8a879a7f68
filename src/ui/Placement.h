// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

// Creates a control at a fixed place: the window has no layouts, as its design is pixel-exact.
template <typename Widget, typename... Args>
Widget* place(Widget*& member, const char* name, QWidget* parent, int left, int top, int width,
              int height, Args&&... args) {
    member = new Widget(std::forward<Args>(args)..., parent);
    member->setObjectName(QString::fromLatin1(name));
    member->setGeometry(left, top, width, height);
    return member;
}
