// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ChannelStates.h"
#include "core/StepTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// The ten outputs over time as a Value Change Dump, the text that logic analysers and waveform
// viewers read: a header with one wire per channel, every channel's level at time 0, then only
// the changes, each under its time in microseconds, and a closing time so that the last levels
// show whole. ASCII, LF line ends, no byte-order mark.
//
// It is written as things happen: `take()` hands over the text made since its last call, for the
// caller to put in its file whenever it likes, so that a run cut short leaves a file that reads
// whole up to its last flush. Times never go backwards in the file: one earlier than what is
// already written is written at that time.
class VcdWriter {
public:
    static constexpr int ChannelCount = StepTable::ChannelCount;
    // How long the answer wire stays high after a 'U', unless the next frame comes first.
    static constexpr qint64 AnswerPulseUs = 1000;

    // Voie 1 first; see vcdWireName() for the wires' names.
    using ChannelNames = std::array<QString, ChannelCount>;

    struct Header {
        ChannelNames names;
        // One more wire, "reponse", that pulses at each answer: for a run as it happened.
        bool answerWire = false;
        QDateTime date = QDateTime::currentDateTimeUtc();
    };

    // The header, and `initial` as every channel's level at time 0 (a frame at time 0 given
    // before the first take() changes that level, rather than giving a wire two values there).
    VcdWriter(const Header& header, OutputValue initial);

    // A frame went out at `us`: the channels whose level it changes.
    void frame(qint64 us, OutputValue value);
    // An answer came back at `us`. Two answers less than 2 µs apart make one pulse.
    void answer(qint64 us);
    // Something went wrong at `us`, said as a comment with its time (in ASCII, its accents
    // dropped). The comments come after the closing time: a comment among the changes makes
    // some readers drop the changes after it.
    void fault(qint64 us, const QString& text);
    // The closing time (at least 1 µs after the last change, so that it shows), with the answer
    // wire low by then, then the comments. What comes after it is not written, but for comments.
    void finish(qint64 us);

    // The text made since the last call.
    QByteArray take();

private:
    void writeDump();
    void writeChange(qint64 us, char level, char identifier);
    void lowerAnswer(qint64 us);
    static QByteArray commentLine(qint64 us, const QString& text);

    QByteArray text_;
    qint64 lastTime_ = 0;
    OutputValue levels_ = 0;
    bool answerWire_ = false;
    bool answerHigh_ = false;
    qint64 answerRise_ = 0;
    qint64 answerFallDue_ = 0;
    QList<QByteArray> comments_;
    bool finished_ = false;
    // The levels of time 0 are still to be written.
    bool dumpPending_ = false;
};

// The wire's name for a channel and its name, the same in every file the programs write:
// "Voie_<channel>", then each word of the name after a '_' ("Voie_1_Moteur_avant"). Letters
// lose their accents, those with no plain form are spelt in ASCII ("ß" "ss", "€" "EUR") and any
// other letter or digit is written as its code ("U03B1"): nothing of a name is dropped, and no
// two channels share a wire's name.
QByteArray vcdWireName(const QString& name, int channel);

// The planned timeline of a sequence: step k (from 0) at k × stepMs, closed at the end of the
// last one.
QByteArray plannedVcd(const std::vector<StepTable::Step>& steps, int stepMs,
                      const VcdWriter::ChannelNames& names = {},
                      const QDateTime& date = QDateTime::currentDateTimeUtc());
