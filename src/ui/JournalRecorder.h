// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/Sequencer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class BoardLink;
class Journal;

// Writes what the board link and the playback report into the journal, the faults in the words
// of their boxes; each frame and its answer too while the journal details them.
class JournalRecorder : public QObject {
    Q_OBJECT
public:
    JournalRecorder(Journal& journal, BoardLink& link, const Sequencer& sequencer);

    void portOpened();
    void portClosed();
    void portLost();
    // A frame left on the line just now: connected to the link's own write, so that its line
    // has the time the frame left whatever box is open, and comes before what it brought.
    void frameWritten(OutputValue value);
    void answered();
    void answerMissing();
    void wrongAnswer(const QByteArray& received);
    void receiveFailed();
    void modeChanged(Sequencer::Mode mode);
    void sequenceEnded();
    void passEnded(int passes);
    // A play refused for a fault of the sequence, in the words of its box.
    void playRefused(const QString& text);
    // Outputs turned off for having been on their longest time, in the words of the rules.
    void outputsTurnedOff(const QString& text);
    // The board profile the window follows from now on, read from `path` or saved there; or the
    // reason it is not applied, in the words of its box.
    void profileInUse(const QString& path);
    void profileNotApplied(const QString& text);
    // A new profile over outputs that break it: the question asked, and whether the value it
    // offered was sent.
    void profileBreached(const QString& question, bool sent);

private:
    // The time since the last frame went out, as the journal gives it.
    QString sinceFrame() const;

    Journal& journal_;
    BoardLink& link_;
    const Sequencer& sequencer_;
    QElapsedTimer sinceFrame_;
};
