// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/JournalRecorder.h"

#include "core/Journal.h"
#include "core/MillisecondsText.h"
#include "link/BoardLink.h"
#include "ui/FaultWords.h"

#include <QStringList>

namespace {

// Uppercase hexadecimal pairs separated by spaces: the bytes 0x55 and 0x0A give "55 0A". An empty
// array gives "rien", so that the line does not end up with a gap.
QString bytesText(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QStringLiteral("rien");
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// All three are kept as references and must outlive the recorder. The port name and the
// sequencer's state are read when an event is reported, not here.
JournalRecorder::JournalRecorder(Journal& journal, BoardLink& link, const Sequencer& sequencer)
    : journal_(journal), link_(link), sequencer_(sequencer) {}

void JournalRecorder::portOpened() {
    journal_.add(QStringLiteral("Port ouvert : %1").arg(link_.settings().port));
}

void JournalRecorder::portClosed() {
    journal_.add(QStringLiteral("Port fermé : %1").arg(link_.settings().port));
}

void JournalRecorder::portLost() {
    journal_.add(portLostBoxText(link_.settings().port));
}

void JournalRecorder::frameWritten(OutputValue value) {
    // Started even while frames are not detailed: if the detail is switched on between a frame and
    // its answer, the answer still gets its delay.
    sinceFrame_.start();
    if (journal_.framesDetailed())
        journal_.add(QStringLiteral("Trame envoyée : %1 (valeur %2)")
                         .arg(outputValueText(value))
                         .arg(value));
}

QString JournalRecorder::sinceFrame() const {
    // No frame has gone out yet, so the timer was never started and has no elapsed time to give.
    if (!sinceFrame_.isValid())
        return QStringLiteral("?");
    return millisecondsText(std::chrono::nanoseconds(sinceFrame_.nsecsElapsed()), 1,
                            TrailingZeros::Kept);
}

// A good answer is logged only with the frame detail on; answerMissing and receiveFailed write
// their line in either case.
void JournalRecorder::answered() {
    if (journal_.framesDetailed())
        journal_.add(QStringLiteral("Réponse 55 (« U ») en %1").arg(sinceFrame()));
}

void JournalRecorder::answerMissing() {
    journal_.add(answerMissingText());
}

// With the detail on this makes two lines, the bytes with their delay and then the error; without
// it, the error alone.
void JournalRecorder::wrongAnswer(const QByteArray& received) {
    if (journal_.framesDetailed())
        journal_.add(QStringLiteral("Réponse %1 en %2").arg(bytesText(received), sinceFrame()));
    journal_.add(transmissionErrorText());
}

void JournalRecorder::receiveFailed() {
    journal_.add(receptionErrorText());
}

void JournalRecorder::modeChanged(Sequencer::Mode mode) {
    switch (mode) {
    case Sequencer::Mode::Continuous:
        // Looping is tested first, so a loop begun at step 4 is logged without its step, while a
        // plain play from there gives "début au pas 4". The sequencer must already hold its new
        // state when this runs.
        if (sequencer_.isLooping())
            journal_.add(QStringLiteral("Lecture en boucle : début"));
        else if (sequencer_.currentStep() > 1)
            journal_.add(
                QStringLiteral("Lecture continue : début au pas %1").arg(sequencer_.currentStep()));
        else
            journal_.add(QStringLiteral("Lecture continue : début"));
        return;
    case Sequencer::Mode::StepByStep:
        journal_.add(QStringLiteral("Lecture pas à pas : début"));
        return;
    case Sequencer::Mode::Halted:
        journal_.add(QStringLiteral("Lecture interrompue"));
        return;
    case Sequencer::Mode::Idle:
        journal_.add(QStringLiteral("Lecture terminée"));
        return;
    }
}

void JournalRecorder::passEnded(int passes) {
    journal_.add(QStringLiteral("Lecture en boucle : passage %1 terminé").arg(passes));
}

void JournalRecorder::playRefused(const QString& text) {
    journal_.add(QStringLiteral("Lecture refusée : %1").arg(text));
}

void JournalRecorder::outputsTurnedOff(const QString& text) {
    // One journal entry per line of the text; unlike in profileBreached, a blank line is kept and
    // makes an entry too.
    for (const QString& line : text.split(QLatin1Char('\n')))
        journal_.add(line);
}

void JournalRecorder::profileInUse(const QString& path) {
    journal_.add(QStringLiteral("Profil de la carte : %1").arg(path));
}

void JournalRecorder::profileNotApplied(const QString& text) {
    // One line: the box's lines side by side.
    journal_.add(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void JournalRecorder::profileBreached(const QString& question, bool sent) {
    // Blank lines are dropped, as each would leave a double space once the pieces are joined into
    // one entry with the reply last.
    QStringList lines = question.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines << (sent ? QStringLiteral("Réponse : Envoyer")
                   : QStringLiteral("Réponse : Ne rien envoyer"));
    journal_.add(lines.join(QLatin1Char(' ')));
}

void JournalRecorder::sequenceEnded() {
    journal_.add(sequenceEndText());
}
