// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

class BoxCatcher;
class FormUnderTest;
class VirtualBoard;

// A long session at the board: many frames, each answered, sent the two ways a user sends many.
// Every frame is checked to the byte at the board, its answer taken (no answer owed) and no
// box allowed; the first thing that goes wrong ends the run and is kept in failure().
class SoakRun {
public:
    SoakRun(FormUnderTest& form, VirtualBoard& board, BoxCatcher& boxes);

    // "Compléments" pressed `count` times in "Commande immédiate".
    bool immediate(int count);
    // "Lecture pas à pas" pressed `count` times over a table of `steps` steps; "Arrêt" at each
    // end of the table, so that the end-of-sequence box never comes. The first press of the run
    // outputs step 1, as it does once the port has been opened; a later call goes on where the
    // last one stopped.
    bool stepByStep(int count, int steps);

    const QString& failure() const { return failure_; }

private:
    bool sendAndCheck(const QByteArray& expected);
    bool fail(const QString& what);

    FormUnderTest& form_;
    VirtualBoard& board_;
    BoxCatcher& boxes_;
    int frames_ = 0;
    int nextStep_ = 1;
    QString failure_;
};

// The process's peak and current resident memory, in KiB.
long peakMemoryKiB();
long currentMemoryKiB();
