// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows Ondavel's start-up is held against, each a program of its own that links Qt Widgets
// alone: an empty window of Ondavel's size, and the same window showing one label (a window that
// shows any text pays for the font database). Usage: startup_reference empty|label
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    if (argc >= 2 && std::strcmp(argv[1], "label") == 0)
        new QLabel(QStringLiteral("Ondavel"), &window);
    window.resize(696, 610);
    window.show();
    return QApplication::exec();
}
