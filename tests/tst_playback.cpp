// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoxCatcher.h"
#include "ControlLocked.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "StepValues.h"
#include "VirtualBoard.h"
#include "core/Journal.h"
#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/StepGrid.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using Clock = VirtualBoard::Clock;

namespace {

// What each playback locks, by name, and what it never locks.
const QStringList continuousPlayList{
    "ButtonLecture",      "ButtonChoix0",           "ButtonChoix1",          "ButtonNouveauPas",
    "ButtonSupprimerpas", "Buttonpasapas",          "ButtonValidationDuree", "ButtonOuvrir",
    "ButtonEnregistrer",  "GroupBoxCommande10voies"};
// Step-by-step play leaves its own button usable, since pressing it again is what sends the next
// step. The list is built from the one above, so a control added there is expected here too.
const QStringList stepByStepList = [] {
    QStringList list = continuousPlayList;
    list.removeOne("Buttonpasapas");
    return list;
}();
// These names are passed to lockedControls() along with the lock lists, so that comparing its
// result with a lock list also fails when one of them is disabled. Button2 is left alone by
// playback but is disabled by a closed port, which closingThePortStopsPlayback expects.
const QStringList neverLocked{"ButtonStop", "EditPas", "StringGrid1", "Button2"};

const QString endText = QStringLiteral("Fin de séquence !");
const QString noAnswerText = QStringLiteral("Pas de signal de réception !");

} // namespace

// Plays sequences through the form's own buttons and actions and checks what reaches the virtual
// board, what the display shows, which controls are locked and which boxes appear. Steps have to
// be set before playback starts, and the duration too where the timing matters.
class PlaybackTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again for every data row, so frame counts
    // start at zero and no playback state carries over.
    void init();
    void cleanup();

    void continuousPlay_data();
    void continuousPlay();
    void stepByStep();
    void stopDuringContinuousPlay();
    void stopDuringStepByStep();
    void silentBoardHaltsContinuousPlay();
    void silentBoardInStepByStep();
    void durations_data();
    void durations();
    void gridPaintsNothingDuringPlayback_data();
    void gridPaintsNothingDuringPlayback();
    void closingThePortStopsPlayback();
    void lostPortStopsPlayback();
    void portLostWhileTheEndIsShown_data();
    void portLostWhileTheEndIsShown();
    void loopPlaysAgainUntilStop();
    void playFromTheSelectedStep();

private:
    // A check that fails inside a helper such as this one returns from the helper, not from the
    // test that called it; the test goes on with its next line.
    void openPort();
    void setSteps(const QList<int>& values);
    void setDuration(int milliseconds);
    // Presses a button and waits until its frame has been answered.
    void pressAndWaitForAnswer(QPushButton* button, int framesInAll);
    // The controls among the lock lists and the never-locked ones that are disabled in themselves
    // (a closed port disables their panel, not them).
    QStringList lockedControls() const;
    // The cells of the steps and of the row after them, labels included.
    QStringList stepCells() const;

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<FormUnderTest> form_;
};

void PlaybackTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    form_ = std::make_unique<FormUnderTest>();
    openPort();
}

void PlaybackTest::cleanup() {
    // The form goes first because it may still hold the port that the board provides.
    form_.reset();
    board_.reset();
}

void PlaybackTest::openPort() {
    // The port's name has to be in the settings before the click, which opens whatever they name.
    // It is read from board_ at each call, so a test that replaces the board can call this again
    // to connect to the new one.
    form_->ComPort1->settings().port = board_->portPath();
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
}

// Each value is one step, bit 9 (Voie 10, column 1) first.
void PlaybackTest::setSteps(const QList<int>& values) {
    setStepValues(*form_, values);
}

// Goes through the edit and its validation button as a user would, so the form's limits apply: 50
// would become 100 and raise a box, and the comparison would fail. Callers give 100 or more.
void PlaybackTest::setDuration(int milliseconds) {
    form_->EditPas->setText(QString::number(milliseconds));
    form_->ButtonValidationDuree->click();
    QCOMPARE(form_->Timer1->interval(), milliseconds);
}

// framesInAll counts from the board's creation or its last clearFrames(), not from this press: the
// second press of a test passes 2.
void PlaybackTest::pressAndWaitForAnswer(QPushButton* button, int framesInAll) {
    button->click();
    QVERIFY(board_->waitForFrames(framesInAll));
    // The frame's arrival is not enough. A press made while an answer is still awaited can raise
    // the missing-answer box, as silentBoardInStepByStep shows.
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
}

QStringList PlaybackTest::lockedControls() const {
    return lockedAmong(*form_, continuousPlayList + neverLocked);
}

QStringList PlaybackTest::stepCells() const {
    QStringList cells;
    // Row 0 holds the headings and step n is on row n, so the last row read is the one after the
    // steps. Three steps give rows 0 to 4, that is 5 rows of 11 cells. Reading the extra row
    // reveals a step added by mistake.
    for (int row = 0; row <= form_->Sequencer1->stepCount() + 1; ++row)
        for (int col = 0; col <= 10; ++col)
            cells << form_->StringGrid1->cell(col, row);
    return cells;
}

void PlaybackTest::continuousPlay_data() {
    QTest::addColumn<QList<int>>("steps");
    // With a single step the first frame is also the last: the frame is due at 100 ms and the end
    // box at 200 ms.
    QTest::newRow("one step") << QList<int>{0x3FF};
    // The values set the lowest bit alone, two complementary alternating patterns, then the
    // highest bit alone, so swapped or shifted columns change the frames.
    QTest::newRow("four steps") << QList<int>{0x001, 0x2AA, 0x155, 0x200};
}

void PlaybackTest::continuousPlay() {
    QFETCH(QList<int>, steps);
    setSteps(steps);
    setDuration(100);
    // Playback sends whatever the manual panel's option says; this is the deferred one.
    form_->setOptionItemIndex(1);
    BoxCatcher boxes;
    // -1 cannot be a frame count, so a hook that never ran is not mistaken for a box shown before
    // any frame.
    int framesAtBox = -1;
    Clock::time_point boxTime;
    // The count and the time are taken while the box is being handled; read after the wait, they
    // could include something that happened later.
    boxes.onBox = [&](QMessageBox*) {
        framesAtBox = board_->frameCount();
        boxTime = Clock::now();
    };

    // Taken before the click, so the measured delays can come out longer than the timer's but not
    // shorter, and the lower bounds below hold.
    const Clock::time_point clickTime = Clock::now();
    form_->ButtonLecture->click();
    // Read before the event loop runs again, so the locks must come from the click itself and not
    // from the first tick.
    QCOMPARE(lockedControls(), continuousPlayList);
    QVERIFY(boxes.waitForBoxes(1));

    QCOMPARE(boxes.boxes().at(0).text, endText);
    QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("Avertissement"));
    QCOMPARE(framesAtBox, steps.size());
    QCOMPARE(board_->frames(), framesOf(steps));
    // One step per duration, the first a duration after the click, the box a duration after the
    // last. Ticks never come early; the board's own reading may lag a little, hence the margin
    // between neighbours.
    for (int i = 0; i < steps.size(); ++i) {
        // For four steps the frames are due no earlier than 100, 200, 300 and 400 ms after the
        // click. No upper bound is checked, so a slow machine does not fail the test.
        QVERIFY(board_->frameTime(i) - clickTime >= (i + 1) * 100ms);
        if (i > 0)
            QVERIFY(board_->frameTime(i) - board_->frameTime(i - 1) >= 90ms);
    }
    // The last step also lasts its full duration: with four steps the box may not come before 500
    // ms.
    QVERIFY(boxTime - clickTime >= (steps.size() + 1) * 100ms);
    QVERIFY(boxTime - board_->frameTime(int(steps.size()) - 1) >= 90ms);
    QCOMPARE(form_->EditPasnumero->text(), QString::number(steps.size()));
    QCOMPARE(form_->EditValeurHex->text(), QString::asprintf("%03X", steps.last()));

    // Polled rather than compared once, which leaves the form time to finish with the end box
    // after the catcher has counted it.
    QTRY_COMPARE(lockedControls(), QStringList());
    // The sequencer is back at step 1 while the display still shows the last step played; the two
    // are separate on purpose in these checks.
    QCOMPARE(form_->Sequencer1->currentStep(), 1);
    QVERIFY(!form_->Timer1->isActive());
    QCOMPARE(boxes.boxes().size(), 1);
}

void PlaybackTest::stepByStep() {
    const QList<int> steps{0x001, 0x2AA, 0x3FF};
    setSteps(steps);
    BoxCatcher boxes;

    // Press n sends step n. The locks are compared after each press because they have to hold
    // between presses, when no timer is running.
    for (int press = 1; press <= 3; ++press) {
        pressAndWaitForAnswer(form_->Buttonpasapas, press);
        QCOMPARE(board_->frames().last(), frameOf(steps[press - 1]));
        QCOMPARE(form_->EditPasnumero->text(), QString::number(press));
        QCOMPARE(lockedControls(), stepByStepList);
    }
    // The last step's press does not announce the end; it takes one more press, which sends
    // nothing.
    QVERIFY(boxes.boxes().isEmpty());

    form_->Buttonpasapas->click(); // the press after the last step
    // No wait is needed: the box is shown and answered before click() returns.
    QCOMPARE(boxes.captions(), QStringList{"Avertissement"});
    QCOMPARE(boxes.boxes().at(0).text, endText);
    // Leaves time for a frame sent by mistake to reach the board before the count is read.
    QTest::qWait(50);
    QCOMPARE(board_->frameCount(), 3);
    QCOMPARE(form_->EditPasnumero->text(), QString("3"));
    QCOMPARE(lockedControls(), QStringList());
    QCOMPARE(form_->Sequencer1->currentStep(), 1);

    // The fourth frame in all, but the first of a new pass, so it carries steps[0].
    pressAndWaitForAnswer(form_->Buttonpasapas, 4); // starts again
    QCOMPARE(board_->frames().last(), frameOf(steps[0]));
    QCOMPARE(lockedControls(), stepByStepList);
    QCOMPARE(boxes.boxes().size(), 1);
}

void PlaybackTest::stopDuringContinuousPlay() {
    const QList<int> steps{0x001, 0x002, 0x004, 0x008, 0x010};
    setSteps(steps);
    setDuration(100);
    BoxCatcher boxes;

    form_->ButtonLecture->click();
    QVERIFY(board_->waitForFrames(2));
    form_->ButtonStop->click();
    // Three durations: a timer still running would have sent steps 3 and 4 by then.
    QTest::qWait(300);
    QCOMPARE(board_->frameCount(), 2);
    // Stopping leaves the display on the last step sent, here step 2 with value 002.
    QCOMPARE(form_->EditPasnumero->text(), QString("2"));
    QCOMPARE(form_->EditValeurHex->text(), QString("002"));
    QCOMPARE(lockedControls(), QStringList());
    QVERIFY(!form_->Timer1->isActive());

    form_->ButtonLecture->click(); // starts again at step 1
    // The third frame tells a restart from a resume: it must be 001, where carrying on would have
    // sent 004.
    QVERIFY(board_->waitForFrames(3));
    QCOMPARE(board_->frames().last(), frameOf(steps[0]));
    form_->ButtonStop->click();
    QVERIFY(boxes.boxes().isEmpty());
}

void PlaybackTest::stopDuringStepByStep() {
    const QList<int> steps{0x001, 0x002, 0x004};
    setSteps(steps);
    pressAndWaitForAnswer(form_->Buttonpasapas, 1);
    pressAndWaitForAnswer(form_->Buttonpasapas, 2);

    form_->ButtonStop->click();
    QCOMPARE(lockedControls(), QStringList());
    QCOMPARE(form_->EditPasnumero->text(), QString("2"));

    pressAndWaitForAnswer(form_->Buttonpasapas, 3);
    // After the stop, the third press sends 001 again and not the third step's 004.
    QCOMPARE(board_->frames().last(), frameOf(steps[0]));
    QCOMPARE(lockedControls(), stepByStepList);
}

void PlaybackTest::silentBoardHaltsContinuousPlay() {
    board_->setAnswer({});
    setSteps({0x001, 0x002, 0x004, 0x008});
    setDuration(100);
    BoxCatcher boxes;
    QString stepAtBox;
    boxes.onBox = [&](QMessageBox*) { stepAtBox = form_->EditPasnumero->text(); };

    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.captions(), QStringList{"Erreur RS232"});
    QCOMPARE(boxes.boxes().at(0).text, noAnswerText);
    // The missing answer to step 1 comes to light when step 2 is due: frame 1 leaves at about 100
    // ms, frame 2 at about 200 ms, then the box appears.
    QCOMPARE(stepAtBox, QString("2")); // step 2's frame went out before the box, as the outputs

    QTRY_COMPARE(form_->EditPasnumero->text(), QString("2"));
    QTest::qWait(300);
    // Two frames after three more durations: the box ended the ticking, although the locks below
    // stay until the stop button is pressed.
    QCOMPARE(board_->frameCount(), 2);
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY(!form_->Timer1->isActive());
    QCOMPARE(lockedControls(), continuousPlayList); // halted, until "Arrêt"

    form_->ButtonStop->click();
    QCOMPARE(lockedControls(), QStringList());
}

void PlaybackTest::silentBoardInStepByStep() {
    board_->setAnswer({});
    setSteps({0x001, 0x002, 0x004, 0x008});
    BoxCatcher boxes;

    for (int press = 1; press <= 4; ++press) {
        form_->Buttonpasapas->click();
        QVERIFY(board_->waitForFrames(press));
        // Integer division gives 0, 1, 1, 2 boxes for presses 1 to 4: the second unanswered frame
        // raises a box, the next press raises none, and the one after raises another. Unlike
        // continuous play, nothing halts here, so the step number keeps following the presses.
        QCOMPARE(boxes.boxes().size(), press / 2);
        QCOMPARE(form_->EditPasnumero->text(), QString::number(press));
    }
    for (const CaughtBox& box : boxes.boxes())
        QCOMPARE(box.text, noAnswerText);
}

// The shown column serves twice: as the text left in the edit and, converted to a number, as the
// timer's interval. Readable numbers below 100 become 100, and text that cannot be read becomes
// 1000.
void PlaybackTest::durations_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("boxText"); // empty: no box
    QTest::addColumn<QString>("shown");

    const QString tooShort = QStringLiteral("La durée doit être supérieure à 100 ms !");
    const QString invalid = QStringLiteral("Valeur non valide !");
    QTest::newRow("below the shortest") << "50" << tooShort << "100";
    // A negative number is still readable, so it gets the message for a short duration and not the
    // one for an invalid value.
    QTest::newRow("negative") << "-5" << tooShort << "100";
    QTest::newRow("the shortest") << "100"
                                  << ""
                                  << "100";
    // A leading space is accepted, while the trailing one in "12 " below makes the text invalid.
    QTest::newRow("leading space") << " 250"
                                   << ""
                                   << "250";
    // The three hexadecimal prefixes give the same result: 1F4 is 256 + 240 + 4 = 500, and the
    // edit is rewritten in decimal.
    QTest::newRow("dollar") << "$1F4"
                            << ""
                            << "500";
    QTest::newRow("0x") << "0x1F4"
                        << ""
                        << "500";
    QTest::newRow("x") << "x1F4"
                       << ""
                       << "500";
    // The largest 32-bit signed integer. One more, in the last row, no longer fits and is treated
    // as unreadable instead of being brought down to this limit.
    QTest::newRow("the longest") << "2147483647"
                                 << ""
                                 << "2147483647";
    QTest::newRow("empty") << "" << invalid << "1000";
    QTest::newRow("letters") << "abc" << invalid << "1000";
    QTest::newRow("trailing space") << "12 " << invalid << "1000";
    QTest::newRow("out of range") << "2147483648" << invalid << "1000";
}

void PlaybackTest::durations() {
    QFETCH(QString, typed);
    QFETCH(QString, boxText);
    QFETCH(QString, shown);
    setDuration(300); // so that every outcome replaces a duration of its own
    BoxCatcher boxes;

    form_->EditPas->setText(typed);
    form_->ButtonValidationDuree->click();

    if (boxText.isEmpty()) {
        QVERIFY(boxes.boxes().isEmpty());
    } else {
        QCOMPARE(boxes.captions(), QStringList{"Erreur"});
        QCOMPARE(boxes.boxes().at(0).text, boxText);
    }
    QCOMPARE(form_->EditPas->text(), shown);
    QCOMPARE(form_->Timer1->interval(), shown.toInt());
}

void PlaybackTest::gridPaintsNothingDuringPlayback_data() {
    QTest::addColumn<bool>("continuous");
    QTest::newRow("continuous") << true;
    QTest::newRow("step by step") << false;
}

void PlaybackTest::gridPaintsNothingDuringPlayback() {
    QFETCH(bool, continuous);
    setSteps({0x000, 0x000});
    // Long enough for the click on the grid to fall well inside the playback, before it reaches
    // its end box.
    setDuration(1000);
    form_->show(); // the grid takes the clicks of a shown window
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    StepGrid* grid = form_->StringGrid1;
    // The model's indexes leave out the label row and column, which cell() counts: index (0, 0) is
    // the cell read below as cell(1, 1).
    const QPoint cellOfStep1 = grid->visualRect(grid->model()->index(0, 0)).center();
    BoxCatcher boxes;

    if (continuous)
        form_->ButtonLecture->click();
    else
        pressAndWaitForAnswer(form_->Buttonpasapas, 1);
    // The viewport, not the grid itself, receives the mouse events of an item view.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellOfStep1);
    QCOMPARE(grid->cell(1, 1), QString("0"));

    form_->ButtonStop->click();
    // The same click at the same point, so the earlier lack of effect can be put down to the
    // playback and not to a missed cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellOfStep1);
    QCOMPARE(grid->cell(1, 1), QString("1")); // the click does reach the grid
    QVERIFY(boxes.boxes().isEmpty());
}

void PlaybackTest::closingThePortStopsPlayback() {
    const QList<int> steps{0x001, 0x002, 0x004, 0x008};
    setSteps(steps);
    setDuration(100);
    BoxCatcher boxes;

    form_->ButtonLecture->click();
    QVERIFY(board_->waitForFrames(1));
    // Else the first frame after reopening is reported.
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    form_->Button2->click();
    QVERIFY(!form_->Timer1->isActive());
    // Checked apart from lockedControls(), which sees controls disabled in themselves and not
    // those greyed through their panel.
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());
    // The sequencer's buttons as playback left them; the port's closing button with the port.
    QCOMPARE(lockedControls(), continuousPlayList + QStringList{"Button2"});
    // Time for two more steps, had the timer kept running.
    QTest::qWait(250);
    QCOMPARE(board_->frameCount(), 1);

    form_->Button1->click(); // back to Idle
    QVERIFY(form_->GroupBoxSequenceur->isEnabled());
    QCOMPARE(lockedControls(), QStringList());
    QCOMPARE(form_->Sequencer1->currentStep(), 1);
    QVERIFY(!form_->Timer1->isActive());
    form_->ButtonLecture->click();
    // The same board keeps counting across the reopening, so this is frame 2, and it must carry
    // step 1's value.
    QVERIFY(board_->waitForFrames(2));
    QCOMPARE(board_->frames().last(), frameOf(steps[0]));
    form_->ButtonStop->click();
    QVERIFY(boxes.boxes().isEmpty());
}

void PlaybackTest::lostPortStopsPlayback() {
    // Six steps, so that four remain to be played when the board is unplugged after the second.
    const QList<int> steps{0x001, 0x002, 0x004, 0x008, 0x010, 0x020};
    setSteps(steps);
    setDuration(100);
    // Kept to show after the reconnection that losing the port changed neither the steps nor their
    // labels.
    const QStringList table = stepCells();
    BoxCatcher boxes;

    form_->ButtonLecture->click();
    QVERIFY(board_->waitForFrames(2));
    // Else the first frame after reopening is reported.
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    board_->unplug();
    QVERIFY(boxes.waitForBoxes(1));
    QTest::qWait(400); // several step durations: no tick, no second box
    QCOMPARE(boxes.captions(), QStringList{"Erreur RS232"});
    QVERIFY(boxes.boxes().at(0).text.contains(QStringLiteral("a été perdu")));
    QVERIFY(!form_->Timer1->isActive());
    QVERIFY(!form_->ComPort1->Connected());
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(!form_->Button2->isEnabled());
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());

    // The new board starts with no frames, hence the count of 1 in the press below. It must be in
    // place before openPort(), which asks it for its port.
    board_ = std::make_unique<VirtualBoard>(); // the board plugged in again
    openPort();
    QCOMPARE(lockedControls(), QStringList());
    QCOMPARE(form_->Sequencer1->currentStep(), 1);
    QVERIFY(!form_->Timer1->isActive());
    QCOMPARE(form_->Sequencer1->stepCount(), steps.size());
    QCOMPARE(stepCells(), table);
    pressAndWaitForAnswer(form_->Buttonpasapas, 1); // the link works again
    QCOMPARE(board_->frames(), framesOf({steps[0]}));
    QCOMPARE(boxes.boxes().size(), 1);
}

void PlaybackTest::portLostWhileTheEndIsShown_data() {
    QTest::addColumn<bool>("stepByStep");
    QTest::newRow("continuous") << false;
    QTest::newRow("step by step") << true;
}

// The end of a sequence gives the playback's controls back; it must not give back what the
// closed port locks.
void PlaybackTest::portLostWhileTheEndIsShown() {
    QFETCH(bool, stepByStep);
    setSteps({0x3FF});
    setDuration(100);
    BoxCatcher boxes;
    // A catcher does not answer a box over the one it is answering: a second one answers the
    // loss, told over the end box.
    BoxCatcher overEnd;
    // Runs while the end box is still open. Waiting here for the second catcher keeps it open
    // until the loss has been reported, which gives the order under test: the port closes first,
    // then the end of the sequence is dealt with.
    boxes.onBox = [&](QMessageBox* box) {
        if (box->text() != endText)
            return;
        board_->unplug();
        QVERIFY(overEnd.waitForBoxes(1));
    };

    if (stepByStep) {
        pressAndWaitForAnswer(form_->Buttonpasapas, 1);
        // The only step has been played, so this second press brings the end box.
        form_->Buttonpasapas->click();
    } else {
        form_->ButtonLecture->click();
    }
    QVERIFY(boxes.waitForBoxes(1));
    // The controls are read once both boxes are gone, because the end of the sequence may still
    // change them after its box closes.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(boxes.captions(), QStringList{"Avertissement"});
    QCOMPARE(overEnd.captions(), QStringList{"Erreur RS232"});
    QVERIFY(overEnd.boxes().at(0).text.contains(QStringLiteral("a été perdu")));

    QVERIFY(!form_->ComPort1->Connected());
    QVERIFY(!form_->GroupBoxCommande10voies->isEnabled());
    QVERIFY(!form_->GroupBoxSequenceur->isEnabled());
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(!form_->Button2->isEnabled());
    QVERIFY(form_->Button9->isEnabled());
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Idle);
    QTest::qWait(300); // several step durations: nothing more
    // One box from each catcher: the end told once and the loss told once.
    QCOMPARE(boxes.boxes().size() + overEnd.boxes().size(), 2);
    QCOMPARE(form_->EditValeurHex->text(), QStringLiteral("3FF"));

    board_ = std::make_unique<VirtualBoard>(); // the board plugged in again
    openPort();
    QVERIFY(form_->GroupBoxCommande10voies->isEnabled());
    QCOMPARE(lockedControls(), QStringList());
    pressAndWaitForAnswer(form_->Buttonpasapas, 1);
    QCOMPARE(board_->frames(), framesOf({0x3FF}));
}

// "Lecture en boucle" starts again at step 1 after the last, without the end's box, until
// "Arrêt"; the journal counts the passes.
void PlaybackTest::loopPlaysAgainUntilStop() {
    const QList<int> steps{0x001, 0x002, 0x004};
    setSteps(steps);
    setDuration(100);
    BoxCatcher boxes;
    auto* loop = form_->findChild<QAction*>(QStringLiteral("ActionLectureBoucle"));
    // findChild() gives null when no action has that name, so the pointer is tested before it is
    // used.
    QVERIFY(loop && form_->StringGrid1->actions().contains(loop));
    loop->trigger();
    QCOMPARE(lockedControls(), continuousPlayList);
    // Seven frames of a three-step sequence are two whole passes and the start of a third, so
    // passes 1 and 2 must both be in the journal.
    QVERIFY(board_->waitForFrames(7, 3000));
    form_->ButtonStop->click();
    const QList<QByteArray> frames = board_->frames();
    // Frames 0, 3 and 6 carry step 1. The comparison stops at seven because another frame may
    // leave before the stop takes effect.
    for (int frame = 0; frame < 7; ++frame)
        QCOMPARE(frames.at(frame), frameOf(steps.at(frame % 3)));
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Idle);
    QCOMPARE(lockedControls(), QStringList());

    auto* journal = form_->findChild<Journal*>(QStringLiteral("Journal1"));
    QVERIFY(journal);
    const QString text = journal->text();
    QVERIFY(text.contains(QStringLiteral("  Lecture en boucle : début\n")));
    QVERIFY(text.contains(QStringLiteral("  Lecture en boucle : passage 1 terminé\n")));
    QVERIFY(text.contains(QStringLiteral("  Lecture en boucle : passage 2 terminé\n")));

    // "Lecture continue" afterwards plays once, to its box.
    board_->clearFrames();
    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1, 3000));
    QCOMPARE(boxes.boxes().first().text, endText);
    // One pass of three steps: the earlier loop does not carry over into ordinary play.
    QCOMPARE(board_->frameCount(), 3);
}

// "Lire à partir de ce pas" plays continuously from the selected step to the end.
void PlaybackTest::playFromTheSelectedStep() {
    const QList<int> steps{0x001, 0x002, 0x004, 0x008};
    setSteps(steps);
    setDuration(100);
    // Row 0 being the headings, row 3 is step 3, with value 004. The row is selected before the
    // action is triggered, since that is where the play starts from.
    form_->StringGrid1->setCurrentRow(3);
    BoxCatcher boxes;
    form_->findChild<QAction*>(QStringLiteral("ActionLireAPartir"))->trigger();
    QVERIFY(boxes.waitForBoxes(1, 3000));
    QCOMPARE(boxes.boxes().first().text, endText);
    // Steps 3 and 4 and nothing before them. The outer parentheses keep the macro from splitting
    // the list at its comma.
    QCOMPARE(board_->frames(), (QList<QByteArray>{frameOf(0x004), frameOf(0x008)}));
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Idle);
}

// Creates the QApplication that the form's widgets and message boxes need.
QTEST_MAIN(PlaybackTest)
#include "tst_playback.moc"
