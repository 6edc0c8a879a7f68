// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The device link in the window: frames and answers, the port buttons, the lights, a lost port.
#include "BoxCatcher.h"
#include "ControlLocked.h"
#include "FormUnderTest.h"
#include "VirtualBoard.h"
#include "core/OutputModel.h"
#include "core/TimerEnabled.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/ComLed.h"
#include "ui/HandlerGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// Drives the real window against a simulated board: the form's ComPort1 opens the VirtualBoard's
// port path, so frames and answers cross an actual port. A test usually clicks the port open
// through open(), sets channel captions, sends, then compares three witnesses: the frames the
// board received, the boxes the catcher recorded, and the state of the form's controls. Board,
// form and catcher are rebuilt for each data row, so frame and box counts start from zero. Answers
// arrive through the event loop, so checks on them wait or retry rather than read once.
class DeviceLinkTest : public QObject {
    Q_OBJECT
private slots:
    // Forms and boxes close throughout the run; with Qt's default, closing the last visible one
    // could make the application quit while later tests still need the event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup();

    // Qt Test runs each private slot as a test and pairs it with the slot of the same name plus
    // "_data", which supplies its rows.
    void frameAndSentValue_data();
    void frameAndSentValue();
    void answerProtocol_data();
    void answerProtocol();
    void openingFailureShowsTheTextAndChangesNothing_data();
    void openingFailureShowsTheTextAndChangesNothing();
    void controlsAfterOpeningAndClosing();
    void setupChoicesTakeEffectAtTheNextOpening();
    void lightsFollowOpeningFrameAndAnswer();
    void lostPortShowsOneBoxAndClosesTheWindowState_data();
    void lostPortShowsOneBoxAndClosesTheWindowState();

private:
    // Kept out of the private slots, otherwise Qt Test would run open() and send() as tests of
    // their own.
    void open();
    void setCaptions(const QString& tenFromVoie10);
    void send();

    // Declared in order of creation, so default destruction would follow the same reverse order
    // that cleanup() spells out.
    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<FormUnderTest> form_;
    std::unique_ptr<BoxCatcher> catcher_;
};

// Runs before every row. The board comes first because its port path must be in the form's
// settings before a test clicks Button1.
void DeviceLinkTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    form_ = std::make_unique<FormUnderTest>();
    form_->ComPort1->settings().port = board_->portPath();
    catcher_ = std::make_unique<BoxCatcher>();
}

// The form goes before the board, so its port is never lost under a live window, which would raise
// the lost-port box.
void DeviceLinkTest::cleanup() {
    catcher_.reset();
    form_.reset();
    board_.reset();
}

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// goes on.
void DeviceLinkTest::open() {
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
}

// Captions as the board shows them, Voie 10 first.
void DeviceLinkTest::setCaptions(const QString& tenFromVoie10) {
    ChannelStates states;
    // The string reads from Voie 10 down while states counts up from Voie 1. With ten channels, n
    // = 1 takes character 9, the last, and n = 10 takes character 0. A shorter string would leave
    // the lowest channels with empty captions.
    for (int n = 1; n <= FormUnderTest::ChannelCount; ++n)
        states.at(std::size_t(n - 1)) = tenFromVoie10.mid(FormUnderTest::ChannelCount - n, 1);
    form_->Outputs1->setStates(states);
}

// As the handlers call it: through the guard.
void DeviceLinkTest::send() {
    runGuarded([this] { form_->SendOutputs(); });
}

void DeviceLinkTest::frameAndSentValue_data() {
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("hex");
    // Voie n is bit n - 1, and the high byte goes first: Voie 10 and Voie 1 give 0x200 + 0x001 =
    // 0x201, sent as 02 01 and shown as three hex digits.
    QTest::newRow("Voie 10 and Voie 1") << "1000000001" << QByteArray("\x02\x01", 2) << "201";
    QTest::newRow("all 1") << "1111111111" << QByteArray("\x03\xFF", 2) << "3FF";
    // Voie 4 and Voie 2 give 8 + 2 = 0x0A. A port that expanded line feeds would add a byte here.
    // The explicit length of 2 is needed because the data starts with a zero byte, where a plain C
    // string would end.
    QTest::newRow("0A, a line feed on the wire")
        << "0000001010" << QByteArray("\x00\x0A", 2) << "00A";
}

void DeviceLinkTest::frameAndSentValue() {
    QFETCH(QString, captions);
    QFETCH(QByteArray, frame);
    QFETCH(QString, hex);
    open();
    setCaptions(captions);
    send();
    QCOMPARE(form_->EditValeurHex->text(), hex);
    QVERIFY(board_->waitForFrames(1));
    QCOMPARE(board_->frames(), QList<QByteArray>{frame});
    // The frame stays pending until the board's answer is read, which needs the event loop, hence
    // the retry.
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    QCOMPARE(catcher_->boxes().size(), 0);
}

void DeviceLinkTest::answerProtocol_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("beforeFirstFrame");
    QTest::addColumn<int>("frames");
    // Boxes shown so far, after each frame.
    QTest::addColumn<QList<int>>("boxesAfterFrame");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    const QString noSignal = QStringLiteral("Pas de signal de réception !");
    QTest::newRow("board answers")
        << QByteArray("U") << QByteArray() << 12 << QList<int>(12, 0) << QString() << QString();
    // A missing answer is noticed only when the next frame is sent: frame 1 shows nothing, frame 2
    // shows the box, and the count then starts afresh, giving boxes at frames 2, 4 and 6. Ending
    // on an even frame also leaves nothing pending for the final check.
    QTest::newRow("silent board") << QByteArray() << QByteArray() << 6
                                  << QList<int>{0, 1, 1, 2, 2, 3} << "Erreur RS232" << noSignal;
    QTest::newRow("55 55 in one write counts once")
        << QByteArray("UU") << QByteArray() << 4 << QList<int>{0, 0, 0, 0} << QString()
        << QString();
    QTest::newRow("78 55") << QByteArray("xU") << QByteArray() << 2 << QList<int>{1, 2}
                           << "Erreur 07"
                           << "Erreur de transmission !";
    // The unexpected byte upsets the count once: the box comes with frame 1, and frames 2 and 3
    // pass without another.
    QTest::newRow("a byte before any frame") << QByteArray("U") << QByteArray("U") << 3
                                             << QList<int>{1, 1, 1} << "Erreur RS232" << noSignal;
}

void DeviceLinkTest::answerProtocol() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, beforeFirstFrame);
    QFETCH(int, frames);
    QFETCH(QList<int>, boxesAfterFrame);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    board_->setAnswer(answer);
    open();
    // Must exist before the early byte is sent, since that arrival is part of the totals compared
    // below.
    QSignalSpy answers(form_->ComPort1, &ComPort::OnRxChar);
    if (!beforeFirstFrame.isEmpty()) {
        board_->send(beforeFirstFrame);
        QVERIFY(answers.wait());
    }
    // A user reads the missing-answer box for a while: the board's answer to the frame just
    // sent comes in while it is shown.
    qsizetype answersBeforeBoxCloses = 0;
    // Called while a box is on screen. The target is captured by reference, so each round of the
    // loop can set a new one.
    catcher_->onBox = [&](QMessageBox* box) {
        if (box->windowTitle() == QLatin1String("Erreur RS232")) {
            QVERIFY(QTest::qWaitFor([&] { return answers.count() >= answersBeforeBoxCloses; }));
        }
    };

    QList<int> boxes;
    for (int frame = 1; frame <= frames; ++frame) {
        setTimerEnabled(*form_->Timer1, true);
        const qsizetype boxesBefore = catcher_->boxes().size();
        // Set before send(), because the box may open inside it. With the early byte already
        // counted, frame 1 waits for a total of 2; a silent board has nothing to wait for, so the
        // target is 0.
        answersBeforeBoxCloses = answer.isEmpty() ? 0 : answers.count() + 1;
        // Alternates 0x155 and 0x2AA, so that consecutive frames always differ.
        setCaptions(frame % 2 ? "0101010101" : "1010101010");
        send();
        QVERIFY(board_->waitForFrames(frame));
        if (!answer.isEmpty()) {
            // Counts signals, not bytes: "UU" written at once must still raise the count by one
            // per frame.
            QTRY_COMPARE(answers.count(), frame + (beforeFirstFrame.isEmpty() ? 0 : 1));
        }
        boxes << int(catcher_->boxes().size());
        // A missing answer and a wrong one both stop playback.
        QCOMPARE(form_->Timer1->isActive(), catcher_->boxes().size() == boxesBefore);
    }
    QCOMPARE(boxes, boxesAfterFrame);
    for (const CaughtBox& box : catcher_->boxes()) {
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList{"OK"});
    }
    QCOMPARE(form_->BoardLink1->pendingAnswers(), 0);
}

void DeviceLinkTest::openingFailureShowsTheTextAndChangesNothing_data() {
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing device") << false << "Unable to open com port (win error code: 2)";
    QTest::newRow("held by another port") << true << "Unable to open com port (win error code: 16)";
}

// Covers both ways an opening fails, then proves that the same form can still open the port.
void DeviceLinkTest::openingFailureShowsTheTextAndChangesNothing() {
    QFETCH(bool, held);
    QFETCH(QString, text);
    // Connected only in the "held" row; in the other it stays closed and merely shares the board's
    // path.
    ComPort holder;
    holder.settings().port = board_->portPath();
    if (held) {
        holder.setConnected(true);
    } else {
        form_->ComPort1->settings().port = QStringLiteral("/dev/ondavel-no-such-port");
    }
    // A successful opening sets the step to 1, so a 7 still there afterwards shows that the failed
    // one did not touch the sequencer.
    form_->Sequencer1->setCurrentStep(7);

    // Clicked directly because open() requires the connection to succeed.
    form_->Button1->click();
    QCOMPARE(catcher_->boxes().size(), 1);
    const CaughtBox box = catcher_->boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Ondavel"));
    QCOMPARE(box.text, text); // ends with ")": no full stop added
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(!form_->Button2->isEnabled());
    QVERIFY(form_->Button9->isEnabled());
    QVERIFY(!form_->GroupBoxCommande10voies->isEnabled());
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());
    QVERIFY(!form_->ComLed1->isLit());
    QCOMPARE(form_->Sequencer1->currentStep(), 7);

    // A later click can succeed.
    holder.setConnected(false);
    form_->ComPort1->settings().port = board_->portPath();
    open();
}

void DeviceLinkTest::controlsAfterOpeningAndClosing() {
    const QList<QPushButton*> sequencerButtons{
        form_->ButtonLecture,         form_->ButtonChoix0,       form_->ButtonChoix1,
        form_->ButtonNouveauPas,      form_->ButtonSupprimerpas, form_->Buttonpasapas,
        form_->ButtonValidationDuree, form_->ButtonOuvrir,       form_->ButtonEnregistrer};
    // As a playback might have left them.
    for (QPushButton* button : sequencerButtons) {
        button->setEnabled(false);
    }
    // Step 9 and a running timer are leftovers that the opening must clear, to step 1 and a
    // stopped timer.
    form_->Sequencer1->setCurrentStep(9);
    setTimerEnabled(*form_->Timer1, true);

    open();
    QVERIFY(!form_->Button1->isEnabled());
    QVERIFY(form_->Button2->isEnabled());
    QVERIFY(!form_->Button9->isEnabled());
    QVERIFY(form_->GroupBoxCommande10voies->isEnabled());
    QVERIFY(form_->GroupBoxSequenceur->isEnabled());
    for (QPushButton* button : sequencerButtons) {
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    }
    QCOMPARE(form_->optionItemIndex(), 1);
    QCOMPARE(form_->Sequencer1->currentStep(), 1);
    QVERIFY(!form_->Timer1->isActive());

    form_->setOptionItemIndex(0); // sends the current states
    QVERIFY(board_->waitForFrames(1));
    // Lets the answer in before closing, so the later checks see only what the closing itself
    // does.
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    form_->ButtonValidation->setEnabled(false);
    form_->ButtonLecture->click(); // a playback running, at its fourth step
    form_->Sequencer1->setCurrentStep(4);
    form_->Button2->click();
    QVERIFY(!form_->ComPort1->Connected());
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(!form_->Button2->isEnabled());
    QVERIFY(form_->Button9->isEnabled());
    QVERIFY(!form_->GroupBoxCommande10voies->isEnabled());
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());
    QCOMPARE(form_->optionItemIndex(), 1);
    // A widget in a disabled group box reports isEnabled() as false whatever its own setting, so
    // the buttons' own state is asked for here.
    QVERIFY(!lockedInItself(form_->ButtonValidation));
    QVERIFY(lockedInItself(form_->ButtonLecture)); // the sequencer keeps its state
    QCOMPARE(form_->Sequencer1->currentStep(), 4);
    QVERIFY(!form_->Timer1->isActive());
    // Gives the event loop time to deliver a late frame; the one counted frame is from the option
    // switch above.
    QTest::qWait(50);
    QCOMPARE(board_->frameCount(), 1); // closing sends nothing
    QCOMPARE(catcher_->boxes().size(), 0);
}

void DeviceLinkTest::setupChoicesTakeEffectAtTheNextOpening() {
    // Set before the click, since the handler has to fill in and accept the dialog while it is
    // open.
    catcher_->onDialog = [](QDialog* dialog) {
        auto* baudRate = dialog->findChild<QComboBox*>(QStringLiteral("ComboBaudRate"));
        baudRate->setCurrentIndex(baudRate->findText(QStringLiteral("19200")));
        dialog->accept();
    };
    form_->Button9->click();
    open();
    // Read from the board's side of the line, so it proves the rate reached the port and not just
    // the settings.
    QCOMPARE(VirtualBoard::baudOf(board_->lineSettings()), 19200);
}

void DeviceLinkTest::lightsFollowOpeningFrameAndAnswer() {
    // Records the light at each change: it may go on and off between two polls, and a retry on
    // isLit() alone could miss it.
    QList<bool> rxLight;
    connect(form_->ComPort1, &ComPort::rxLightChanged, this,
            [&] { rxLight << form_->ComLed3->isLit(); });
    QVERIFY(!form_->ComLed1->isLit());
    open();
    QVERIFY(form_->ComLed1->isLit());

    send();
    QVERIFY(form_->ComLed2->isLit()); // lit inside the write, still lit until the loop runs
    QTRY_VERIFY(!form_->ComLed2->isLit());
    QTRY_COMPARE(rxLight, (QList<bool>{true, false}));

    form_->Button2->click();
    QVERIFY(!form_->ComLed1->isLit());
}

void DeviceLinkTest::lostPortShowsOneBoxAndClosesTheWindowState_data() {
    QTest::addColumn<bool>("whileWriting");
    QTest::newRow("while idle") << false;
    QTest::newRow("on a write") << true;
}

void DeviceLinkTest::lostPortShowsOneBoxAndClosesTheWindowState() {
    QFETCH(bool, whileWriting);
    open();
    setTimerEnabled(*form_->Timer1, true); // a playback running
    // Moves the option away from 1, so that finding 1 again at the end shows the loss reset it.
    form_->setOptionItemIndex(0);
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0); // the frame that switch sends is answered

    board_->unplug();
    if (whileWriting) {
        setCaptions("1111111111");
        send();
        // The value is displayed although the write failed, but the frame is not counted as
        // awaiting an answer.
        QCOMPARE(form_->EditValeurHex->text(), QStringLiteral("3FF"));
        QCOMPARE(form_->BoardLink1->pendingAnswers(), 0);
    }
    QVERIFY(catcher_->waitForBoxes(1));
    const CaughtBox box = catcher_->boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Erreur RS232"));
    QCOMPARE(box.text, QStringLiteral("Le port %1 a été perdu : vérifiez le câble ou l'adaptateur "
                                      "USB et l'alimentation de la carte, puis cliquez sur "
                                      "« Ouverture du port ».")
                           .arg(board_->portPath()));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QVERIFY(!form_->ComPort1->Connected());
    QVERIFY(!form_->Timer1->isActive());
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(!form_->Button2->isEnabled());
    QVERIFY(form_->Button9->isEnabled());
    QVERIFY(!form_->GroupBoxCommande10voies->isEnabled());
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());
    QCOMPARE(form_->optionItemIndex(), 1);
    QVERIFY(!form_->ComLed1->isLit());
    // Leaves time for the same loss to be reported twice, once by the write and once by the idle
    // port; only one box may appear.
    QTest::qWait(200);
    QCOMPARE(catcher_->boxes().size(), 1);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(DeviceLinkTest)
#include "tst_devicelink.moc"
