// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A line that cannot take a frame for a while, as the user meets it in the window: the board
// stops the program's output with XOFF (software flow control), and a frame waits within its
// write time-out (1200 ms). A pause that ends in time is not seen; one that outlasts the time-out
// is one box and a lost frame, never a lost port.
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "StepValues.h"
#include "VirtualBoard.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/ComLed.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString writeTimedOut = QStringLiteral("WriteFile function failed (win error code: 110)");

// Written out here rather than taken from the program: Voie 10 and 9 in the first byte.
QByteArray frameOf(int value) {
    QByteArray frame;
    frame.append(char(value >> 8)).append(char(value & 0xFF));
    return frame;
}

QStringList textsOf(const BoxCatcher& catcher) {
    QStringList texts;
    for (const CaughtBox& box : catcher.boxes())
        texts << box.text;
    return texts;
}

} // namespace

class PausedLineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup();

    void immediateCommand_data();
    void immediateCommand();
    void continuousPlayStopsAtAStepThatCannotBeSent();
    void stepByStepSendsTheSameStepAgain();
    void failedReadShowsItsBoxAndGoesNoFurther();

private:
    void open();
    // Handles events until the board's answers to all frames so far have been received.
    void waitForAnswers();

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<FormUnderTest> form_;
    std::unique_ptr<BoxCatcher> catcher_;
    std::unique_ptr<QSignalSpy> answers_;
};

void PausedLineTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    form_ = std::make_unique<FormUnderTest>();
    form_->ComPort1->settings().port = board_->portPath();
    form_->ComPort1->settings().flowControl = FlowControl::Software;
    catcher_ = std::make_unique<BoxCatcher>();
    answers_ = std::make_unique<QSignalSpy>(form_->ComPort1, &ComPort::OnRxChar);
}

void PausedLineTest::cleanup() {
    answers_.reset();
    catcher_.reset();
    form_.reset();
    board_.reset();
}

void PausedLineTest::open() {
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
}

void PausedLineTest::waitForAnswers() {
    QTRY_COMPARE(answers_->count(), board_->frameCount());
}

void PausedLineTest::immediateCommand_data() {
    QTest::addColumn<int>("xonAfterMs");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("sent");
    QTest::newRow("XON after 200 ms") << 200 << QStringList() << true;
    QTest::newRow("XON after the time-out") << 1500 << QStringList{writeTimedOut} << false;
}

void PausedLineTest::immediateCommand() {
    QFETCH(int, xonAfterMs);
    QFETCH(QStringList, boxes);
    QFETCH(bool, sent);
    open();
    form_->RadioGroupOptionItem0->click(); // "Commande immédiate" sends the outputs as they are
    QVERIFY(board_->waitForFrames(1));
    waitForAnswers();

    QVERIFY(board_->pauseLine());
    board_->send(QByteArray(1, VirtualBoard::Xon), std::chrono::milliseconds(xonAfterMs));
    form_->Button_1->click(); // "Sorties à 1"
    QCOMPARE(textsOf(*catcher_), boxes);
    QCOMPARE(form_->EditValeurHex->text(), QStringLiteral("3FF")); // what was tried
    if (sent) {
        QVERIFY(board_->waitForFrames(2));
        waitForAnswers();
    }

    // The port stays open and the next command goes out once the line goes on.
    QVERIFY(form_->ComPort1->Connected());
    QVERIFY(form_->Button2->isEnabled());
    QVERIFY(form_->ComLed1->isLit());
    QTRY_VERIFY(board_->programCanWrite());
    form_->Button0->click(); // "Sorties à 0"
    QVERIFY(board_->waitForFrames(sent ? 3 : 2));
    waitForAnswers();
    QTest::qWait(100);
    const QList<QByteArray> expected = sent ? QList{frameOf(0x000), frameOf(0x3FF), frameOf(0x000)}
                                            : QList{frameOf(0x000), frameOf(0x000)};
    QCOMPARE(board_->frames(), expected);
    QCOMPARE(textsOf(*catcher_), boxes); // nothing more, no lost port
    QVERIFY(form_->ComPort1->Connected());
}

void PausedLineTest::continuousPlayStopsAtAStepThatCannotBeSent() {
    setStepValues(*form_, {0x200, 0x001, 0x155});
    open();
    form_->EditPas->setText(QStringLiteral("100"));
    form_->ButtonValidationDuree->click();
    QVERIFY(board_->pauseLine());
    // The first tick comes after 100 ms and its write gives up 1200 ms later. Then the line goes
    // on again: a timer still running would now send the following steps.
    board_->send(QByteArray(1, VirtualBoard::Xon), 1600ms);
    form_->ButtonLecture->click();

    QVERIFY(catcher_->waitForBoxes(1, 3000));
    QCOMPARE(textsOf(*catcher_), QStringList{writeTimedOut});
    QTRY_VERIFY_WITH_TIMEOUT(board_->programCanWrite(), 3000);
    QTest::qWait(500);
    QCOMPARE(board_->frameCount(), 0);
    QCOMPARE(catcher_->boxes().size(), 1);
    QVERIFY(form_->ComPort1->Connected());

    // "Arrêt", then a new playback starts from step 1.
    form_->ButtonStop->click();
    form_->ButtonLecture->click();
    QVERIFY(board_->waitForFrames(1));
    QCOMPARE(board_->frames().first(), frameOf(0x200));
    form_->ButtonStop->click();
}

void PausedLineTest::stepByStepSendsTheSameStepAgain() {
    setStepValues(*form_, {0x200, 0x001, 0x155});
    open();
    form_->Buttonpasapas->click();
    QVERIFY(board_->waitForFrames(1));
    waitForAnswers();
    QCOMPARE(form_->EditPasnumero->text(), QStringLiteral("1"));

    QVERIFY(board_->pauseLine());
    form_->Buttonpasapas->click();
    QCOMPARE(textsOf(*catcher_), QStringList{writeTimedOut});
    QCOMPARE(form_->EditPasnumero->text(), QStringLiteral("2"));
    QCOMPARE(form_->EditValeurHex->text(), QStringLiteral("001")); // step 2 was tried

    board_->send(QByteArray(1, VirtualBoard::Xon));
    QTRY_VERIFY(board_->programCanWrite());
    form_->Buttonpasapas->click(); // step 2 again, not step 3
    QVERIFY(board_->waitForFrames(2));
    waitForAnswers();
    QCOMPARE(board_->frames(), (QList{frameOf(0x200), frameOf(0x001)}));
    QCOMPARE(form_->EditPasnumero->text(), QStringLiteral("2"));
    form_->Buttonpasapas->click();
    QVERIFY(board_->waitForFrames(3));
    QCOMPARE(board_->frames().last(), frameOf(0x155));
    QCOMPARE(form_->EditPasnumero->text(), QStringLiteral("3"));
    QCOMPARE(catcher_->boxes().size(), 1);
}

void PausedLineTest::failedReadShowsItsBoxAndGoesNoFurther() {
    // The port raises the receive event only while it is open, and the handler reads at once, so
    // the line itself cannot make that read fail; the event is handed to the window the way the
    // port does, after the port has been closed under it, where the read does fail.
    open();
    form_->ButtonLecture->click();
    form_->Button2->click(); // "Fermeture du port"
    emit form_->BoardLink1->bytesWaiting(1);

    QCOMPARE(catcher_->captions(), QStringList{"Erreur 08"});
    QCOMPARE(catcher_->boxes().first().text, QStringLiteral("Erreur de réception !"));
    // Not "Erreur 07" after it: the handler went no further. A closed port keeps the panels
    // locked.
    QVERIFY(!form_->GroupBoxCommande10voies->isEnabled());
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());
    QCOMPARE(board_->frameCount(), 0);
}

QTEST_MAIN(PausedLineTest)
#include "tst_paused_line.moc"
