#include "core/OutputFrame.h"
#include "core/TimerEnabled.h"
#include "link/ComPort.h"
#include "ui/ChannelCaptions.h"
#include "ui/ErrorBoxes.h"
#include "ui/TForm1.h"

#include <QByteArray>
#include <QGroupBox>
#include <QLineEdit>

void TForm1::SendOutputs() {
    const OutputValue value = outputValueOfStates(readChannelStates(*this));
    // Shown before the write, so that the field tells what was tried even if the write fails.
    EditValeurHex->setText(outputValueText(value));
    const auto frame = outputFrameOf(value);
    ComPort1->Write(frame.data(), qint64(frame.size()));
    wrongAnswerShown_ = false;

    // Every earlier frame must have had exactly one answer by now: missing answers and
    // surplus ones are reported alike.
    ++PendingAcks;
    if (PendingAcks == 1) {
        return;
    }
    setTimerEnabled(*Timer1, false);
    showErrorBox(QStringLiteral("Pas de signal de réception !"), QStringLiteral("Erreur RS232"));
    PendingAcks = 0;
}

void TForm1::ComPort1RxChar(QObject* /*Sender*/, int Count) {
    --PendingAcks;
    QByteArray received;
    try {
        received.resize(Count);
        ComPort1->Read(received.data(), Count);
    } catch (...) {
        showErrorBox(QStringLiteral("Erreur de réception !"), QStringLiteral("Erreur 08"));
        // Meant to give the user the panels back during playback; a port that has gone away in
        // the meantime keeps them locked.
        if (ComPort1->Connected()) {
            GroupBoxCommande10voies->setEnabled(true);
            GroupBoxSequenceur->setEnabled(true);
        }
        return;
    }
    // One wrong answer per frame is what a faulty board gives; a line that spills bytes of its
    // own (noise, a board restarting, a flood) would otherwise pile up a box per read, each over
    // the last, faster than anyone can close them. It is said once until the next frame goes out;
    // the surplus still counts against the next frame.
    if ((received.isEmpty() || received.at(0) != AckByte) && !wrongAnswerShown_) {
        wrongAnswerShown_ = true;
        showErrorBox(QStringLiteral("Erreur de transmission !"), QStringLiteral("Erreur 07"));
    }
}
