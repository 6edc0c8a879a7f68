// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT, caught for as long as it lives and said as `caught` from the event
// loop: the handler only notes the signal, so that the window can leave the board as its
// profile wants it before the program ends, as a quit does. One at a time in a process.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

signals:
    void caught(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};
