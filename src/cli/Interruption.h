// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP (a terminal or an SSH session gone), caught for as long as it lives:
// the handler only notes the signal and wakes the event loop, and the run ends at a point of its
// own choosing (after the frame in flight and its answer). One at a time in a process.
class Interruption : public QObject {
    Q_OBJECT
public:
    explicit Interruption(QObject* parent = nullptr);
    ~Interruption() override;

    // The signal caught first, 0 while none has come.
    int signalNumber() const;
    bool requested() const { return signalNumber() != 0; }
    // Its name, "SIGINT".
    QString signalName() const;

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};
