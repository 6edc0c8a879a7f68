// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window at the edges of a run, with a board profile: what the manual panel shows after the
// frames the rules send on their own, the board left safe when the port closes, the window
// quits or a signal ends it, and a new profile over outputs that break it.
#include "BenchProfile.h"
#include "BoxCatcher.h"
#include "FileDialogs.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "StepValues.h"
#include "StepsOfValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "core/BoardProfileInUse.h"
#include "core/Journal.h"
#include "core/SequenceFile.h"
#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/QuitOnSignals.h"
#include "ui/SequenceDocument.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The same with a safe value that turns the motor backward on: from forward, two frames.
const QByteArray reverseOnEndProfile = "[groupes]\n"
                                       "moteur=1,2\n"
                                       "[securite]\n"
                                       "temps_mort=50\n"
                                       "repli=002\n";

enum class RuleFrame { StartValue, Stop, SequenceEnd, MaxOnTimeCut, OffFrameBeforeOn };
enum class Edge {
    ClosePort,
    ClosePortDuringPlay,
    Quit,
    Signal,
    SignalUnderBox,
    SignalAnswerAwaited
};

} // namespace

Q_DECLARE_METATYPE(RuleFrame)
Q_DECLARE_METATYPE(Edge)

class WindowEdgesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void manualPanelFollowsTheBoard_data();
    void manualPanelFollowsTheBoard();
    void boardLeftSafeAtEachEnd_data();
    void boardLeftSafeAtEachEnd();
    void signalKeepsUnsavedWorkApart();
    void newProfileOverOutputsThatBreakIt_data();
    void newProfileOverOutputsThatBreakIt();

private:
    void startWith(const QByteArray& profile);
    // Opens the port on the virtual board and waits for the start value, if any.
    void openPort(int startFrames);
    // Waits for `count` frames at the board and for the window to have taken every answer.
    bool answered(int count, int timeoutMs = 2000);
    // The signals, caught as the program catches them, go to the window.
    void catchSignals();
    Journal* journal() const { return form_->findChild<Journal*>(QStringLiteral("Journal1")); }

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<FormUnderTest> form_;
    std::unique_ptr<QuitOnSignals> signals_;
};

void WindowEdgesTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_->filePath(QStringLiteral("data"))));
    board_ = std::make_unique<VirtualBoard>();
}

void WindowEdgesTest::cleanup() {
    signals_.reset();
    form_.reset();
    board_.reset();
    home_.reset();
}

void WindowEdgesTest::startWith(const QByteArray& profile) {
    if (!profile.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(defaultBoardProfilePath()).path()));
        writeFile(defaultBoardProfilePath(), profile);
    }
    form_ = std::make_unique<FormUnderTest>();
    form_->ComPort1->settings().port = board_->portPath();
}

void WindowEdgesTest::openPort(int startFrames) {
    form_->Button1->click();
    QVERIFY(form_->BoardLink1->isConnected());
    QVERIFY(answered(startFrames));
}

bool WindowEdgesTest::answered(int count, int timeoutMs) {
    return board_->waitForFrames(count, timeoutMs) &&
           QTest::qWaitFor([&] { return form_->BoardLink1->pendingAnswers() == 0; }) &&
           board_->frameCount() == count;
}

void WindowEdgesTest::catchSignals() {
    signals_ = std::make_unique<QuitOnSignals>();
    connect(signals_.get(), &QuitOnSignals::caught, form_.get(), &TForm1::quitOnSignal);
}

void WindowEdgesTest::manualPanelFollowsTheBoard_data() {
    QTest::addColumn<RuleFrame>("ruleFrame");
    QTest::addColumn<QList<int>>("frames"); // at the board once the rule's frame went out
    QTest::addColumn<int>("afterComp10");   // the frame of "Comp." on Voie 10 then

    // The start value 010 first; "Commande immédiate" sends what the board has.
    QTest::newRow("start value") << RuleFrame::StartValue << QList<int>{0x010, 0x010} << 0x210;
    QTest::newRow("Arrêt") << RuleFrame::Stop << QList<int>{0x010, 0x010, 0x020, 0x000} << 0x200;
    QTest::newRow("end of the sequence")
        << RuleFrame::SequenceEnd << QList<int>{0x010, 0x010, 0x020, 0x000} << 0x200;
    QTest::newRow("maximum on-time")
        << RuleFrame::MaxOnTimeCut << QList<int>{0x010, 0x010, 0x014, 0x010} << 0x210;
    QTest::newRow("off-frame before an on-frame")
        << RuleFrame::OffFrameBeforeOn << QList<int>{0x010, 0x010, 0x011, 0x010, 0x012} << 0x212;
}

// Every frame the rules send on their own changes the manual panel as a command would: a
// command after it changes its own channel only, never turning back on what the rules turned
// off.
void WindowEdgesTest::manualPanelFollowsTheBoard() {
    QFETCH(RuleFrame, ruleFrame);
    QFETCH(QList<int>, frames);
    QFETCH(int, afterComp10);

    startWith(guardedBench);
    openPort(1);
    BoxCatcher boxes;
    form_->setOptionItemIndex(0); // "Commande immédiate"
    QVERIFY(answered(2));

    switch (ruleFrame) {
    case RuleFrame::StartValue:
        break;
    case RuleFrame::Stop:
    case RuleFrame::SequenceEnd:
        setStepValues(*form_, {0x020});
        // The first step goes out a step's time after the start; "Arrêt" comes well before
        // the second.
        form_->EditPas->setText(ruleFrame == RuleFrame::Stop ? QStringLiteral("1500")
                                                             : QStringLiteral("100"));
        form_->ButtonValidationDuree->click();
        form_->ButtonLecture->click();
        if (ruleFrame == RuleFrame::Stop) {
            QVERIFY(answered(3, 5000));
            form_->ButtonStop->click();
        } else {
            QVERIFY(boxes.waitForBoxes(1)); // "Fin de séquence !"
        }
        break;
    case RuleFrame::MaxOnTimeCut:
        form_->Button3toggle->click();
        QVERIFY(boxes.waitForBoxes(1)); // "Avertissement"
        break;
    case RuleFrame::OffFrameBeforeOn:
        form_->Button1toggle->click();
        QVERIFY(answered(3));
        form_->Button2toggle->click();
        break;
    }
    QVERIFY(answered(int(frames.size())));
    QCOMPARE(board_->frames(), framesOf(frames));
    const QString onTheBoard = outputValueText(OutputValue(frames.last()));
    QCOMPARE(form_->EditValeurHex->text(), onTheBoard);
    QCOMPARE(form_->EditNewValeurHex->text(), onTheBoard);
    for (int n = 1; n <= FormUnderTest::ChannelCount; ++n)
        QCOMPARE(form_->channelLabel(n)->text(),
                 (frames.last() & (1 << (n - 1))) ? QStringLiteral("1") : QStringLiteral("0"));

    form_->Button10toggle->click();
    QVERIFY(answered(int(frames.size()) + 1));
    QCOMPARE(board_->frames().last(), frameOf(afterComp10));
}

void WindowEdgesTest::boardLeftSafeAtEachEnd_data() {
    QTest::addColumn<Edge>("edge");
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QList<int>>("before"); // at the board before the end
    QTest::addColumn<QList<int>>("atEnd");

    QTest::newRow("Fermeture du port, the heater on")
        << Edge::ClosePort << guardedBench << QList<int>{0x010, 0x010, 0x014} << QList<int>{0x000};
    QTest::newRow("Fermeture du port during a play")
        << Edge::ClosePortDuringPlay << guardedBench << QList<int>{0x010, 0x010, 0x020}
        << QList<int>{0x000};
    QTest::newRow("Fermeture du port, a safe value in two frames")
        << Edge::ClosePort << reverseOnEndProfile << QList<int>{0x000, 0x001}
        << QList<int>{0x000, 0x002};
    QTest::newRow("quit, the heater on")
        << Edge::Quit << guardedBench << QList<int>{0x010, 0x010, 0x014} << QList<int>{0x000};
    QTest::newRow("SIGTERM, the heater on")
        << Edge::Signal << guardedBench << QList<int>{0x010, 0x010, 0x014} << QList<int>{0x000};
    QTest::newRow("SIGTERM, a safe value in two frames")
        << Edge::Signal << reverseOnEndProfile << QList<int>{0x000, 0x001}
        << QList<int>{0x000, 0x002};
    // The heater's turn-off box is open, and nobody answers it.
    QTest::newRow("SIGTERM under a box")
        << Edge::SignalUnderBox << guardedBench << QList<int>{0x010, 0x010, 0x014, 0x010}
        << QList<int>{0x000};
    // The safe value goes out while the heater's turn-off is still unanswered: the missing
    // answer is said on the standard error, never in a box that would hold the end.
    QTest::newRow("SIGTERM, an answer still awaited")
        << Edge::SignalAnswerAwaited << guardedBench << QList<int>{0x010, 0x010, 0x014}
        << QList<int>{0x010, 0x000};
}

// Closing the port, quitting and a signal leave the board as the profile wants it, the safe
// value's frames answered before the port closes; a signal asks nothing.
void WindowEdgesTest::boardLeftSafeAtEachEnd() {
    QFETCH(Edge, edge);
    QFETCH(QByteArray, profile);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, atEnd);

    startWith(profile);
    // On screen, where a box blocks its window.
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    const bool startValue = profile.contains("depart");
    if (startValue)
        openPort(1);
    else
        form_->Button1->click();
    BoxCatcher boxes;
    form_->setOptionItemIndex(0); // "Commande immédiate"
    QVERIFY(answered(startValue ? 2 : 1));
    if (edge == Edge::ClosePortDuringPlay) {
        // Closed after the first step, well before the second.
        setStepValues(*form_, {0x020, 0x008});
        form_->EditPas->setText(QStringLiteral("1500"));
        form_->ButtonValidationDuree->click();
        form_->ButtonLecture->click();
        QVERIFY(answered(3, 5000));
    } else if (edge == Edge::SignalUnderBox) {
        // The signal comes while the heater's turn-off box is open, unanswered.
        catchSignals();
        boxes.setAnswer(BoxCatcher::Answer::Leave);
        boxes.onBox = [](QMessageBox*) { std::raise(SIGTERM); };
        form_->Button3toggle->click();
    } else if (before.contains(0x014)) {
        form_->Button3toggle->click();
    } else {
        form_->Button1toggle->click();
    }
    if (edge != Edge::SignalUnderBox) {
        QVERIFY(answered(int(before.size())));
        QCOMPARE(board_->frames(), framesOf(before));
    }

    switch (edge) {
    case Edge::ClosePort:
    case Edge::ClosePortDuringPlay:
        form_->Button2->click();
        QVERIFY(!form_->BoardLink1->isConnected());
        break;
    case Edge::Quit:
        QVERIFY(form_->close()); // "OK" to the question
        QCOMPARE(boxes.captions(), QStringList{"Confirmation"});
        break;
    case Edge::Signal:
        catchSignals();
        std::raise(SIGTERM);
        QTRY_VERIFY(!form_->isVisible());
        QCOMPARE(boxes.captions(), QStringList{});
        break;
    case Edge::SignalAnswerAwaited:
        board_->setAnswer({});
        form_->Button3toggle->click();
        catchSignals();
        std::raise(SIGTERM);
        QTRY_VERIFY(!form_->isVisible());
        QCOMPARE(boxes.captions(), QStringList{});
        QVERIFY(board_->waitForFrames(int(before.size() + atEnd.size()), 5000));
        break;
    case Edge::SignalUnderBox:
        QTRY_VERIFY(!form_->isVisible());
        QCOMPARE(boxes.captions(), QStringList{"Avertissement"});
        QVERIFY(!QApplication::activeModalWidget());
        break;
    }
    if (edge == Edge::Quit)
        QVERIFY(!form_->isVisible());
    // Every frame of the end answered before the port closed or the window went.
    if (edge != Edge::SignalAnswerAwaited)
        QCOMPARE(form_->BoardLink1->pendingAnswers(), 0);
    QCOMPARE(board_->frames(), framesOf(before + atEnd));
    if (profile == reverseOnEndProfile)
        QVERIFY(board_->frameTime(int(before.size()) + 1) - board_->frameTime(int(before.size())) >=
                50ms);
    // Nothing more: not a step, nor the heater's turn-off.
    QTest::qWait(400);
    QCOMPARE(board_->frames(), framesOf(before + atEnd));
}

// Ended by a signal with unsaved changes, the window asks nothing and writes nothing over the
// sequence's file: the changes are kept in a file of their own.
void WindowEdgesTest::signalKeepsUnsavedWorkApart() {
    startWith(QByteArray());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->Button1->click();
    const QString sequence = home_->filePath(QStringLiteral("sequence.txt"));
    const QByteArray saved = SequenceFile::write(stepsOfValues({0x001, 0x002}));
    writeFile(sequence, saved);
    BoxCatcher boxes;
    chooseInFileDialogs(boxes, sequence);
    form_->ButtonOuvrir->click();
    QCOMPARE(form_->Sequencer1->stepCount(), 2);
    form_->ButtonNouveauPas->click();
    QVERIFY(form_->SequenceDocument1->hasUnsavedChanges());
    const QByteArray changed =
        SequenceFile::write(form_->Sequencer1->table().steps(form_->Sequencer1->stepCount()));
    QVERIFY(changed != saved);
    boxes.clear();

    catchSignals();
    std::raise(SIGHUP);
    QTRY_VERIFY(!form_->isVisible());
    QCOMPARE(boxes.captions(), QStringList{});
    QCOMPARE(readAll(sequence), saved);
    const QDir kept(home_->filePath(QStringLiteral("data/ondavel")));
    const QStringList copies = kept.entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^non-enregistree-\\d{8}-\\d{6}\\.txt$"))
                .match(copies.first())
                .hasMatch());
    QCOMPARE(readAll(kept.filePath(copies.first())), changed);
}

void WindowEdgesTest::newProfileOverOutputsThatBreakIt_data() {
    QTest::addColumn<QString>("safeValue"); // typed in the dialog
    QTest::addColumn<bool>("send");         // the answer to the box
    QTest::addColumn<QString>("lastLine");  // of the box
    QTest::addColumn<QList<int>>("after");  // at the board after 007
    QTest::addColumn<QString>("states");    // Voie 3, 2, 1 in the panel then

    QTest::newRow("the safe value sent")
        << "000" << true << "Envoyer la valeur de repli (000) avant d'appliquer ses règles ?"
        << QList<int>{0x000} << "000";
    QTest::newRow("without a safe value, the outputs turned off")
        << "" << true
        << "Envoyer la valeur 000 pour éteindre Voie 1 (Moteur avant), Voie 2 (Moteur arrière) "
           "et Voie 3 (Chauffage) avant d'appliquer ses règles ?"
        << QList<int>{0x000} << "000";
    // The user's choice: the heater goes off at its maximum counted from now.
    QTest::newRow("nothing sent") << "000" << false
                                  << "Envoyer la valeur de repli (000) avant d'appliquer ses "
                                     "règles ?"
                                  << QList<int>{0x003} << "011";
}

// A profile saved in the dialog over outputs that break its rules: a box says which and offers
// what ends it, sent under the new rules if the user says so; the journal has it all.
void WindowEdgesTest::newProfileOverOutputsThatBreakIt() {
    QFETCH(QString, safeValue);
    QFETCH(bool, send);
    QFETCH(QString, lastLine);
    QFETCH(QList<int>, after);
    QFETCH(QString, states);

    startWith(QByteArray());
    form_->Button1->click();
    form_->setOptionItemIndex(0); // "Commande immédiate"
    QVERIFY(answered(1));
    form_->Button1toggle->click();
    QVERIFY(answered(2));
    form_->Button2toggle->click();
    QVERIFY(answered(3));
    form_->Button3toggle->click();
    QVERIFY(answered(4));
    QCOMPARE(board_->frames(), framesOf({0x000, 0x001, 0x003, 0x007}));
    QTest::qWait(150);

    BoxCatcher boxes(send ? BoxCatcher::Answer::Ok : BoxCatcher::Answer::Cancel);
    boxes.onDialog = [&](QDialog* dialog) {
        const auto field = [&](const char* name) {
            return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
        };
        field("EditNom1")->setText(QStringLiteral("Moteur avant"));
        field("EditNom2")->setText(QStringLiteral("Moteur arrière"));
        field("EditNom3")->setText(QStringLiteral("Chauffage"));
        field("EditGroupe1")->setText(QStringLiteral("moteur"));
        field("EditGroupe2")->setText(QStringLiteral("moteur"));
        field("EditDureeMax3")->setText(QStringLiteral("100"));
        field("EditRepli")->setText(safeValue);
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    };
    form_->findChild<QAction*>(QStringLiteral("ActionVoiesSecurite"))->trigger();
    QVERIFY(boxes.waitForBoxes(1));
    boxes.setAnswer(BoxCatcher::Answer::Ok); // the turn-off's box, if any
    const CaughtBox box = boxes.boxes().at(0);
    QCOMPARE(box.caption, QStringLiteral("Avertissement"));
    QCOMPARE(box.buttons, (QStringList{"Envoyer", "Ne rien envoyer"}));
    QCOMPARE(box.defaultButton, QStringLiteral("Envoyer"));
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QStringLiteral("Les sorties de la carte ne respectent pas ce profil :"));
    QCOMPARE(lines.at(1), QStringLiteral("Voie 1 (Moteur avant) et Voie 2 (Moteur arrière) sont "
                                         "du même groupe"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Voie 3 \\(Chauffage\\) allumée depuis \\d+ ms, "
                                               "sa durée maximale est de 100 ms$"))
                 .match(lines.at(2))
                 .hasMatch(),
             qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), QString());
    QCOMPARE(lines.at(4), lastLine);

    // What ends it, or else the heater's turn-off at its new maximum, counted from now.
    QVERIFY(answered(4 + int(after.size())));
    QCOMPARE(board_->frames().mid(4), framesOf(after));
    QCOMPARE(QStringList({form_->Labelv3->text(), form_->Labelv2->text(), form_->Labelv1->text()})
                 .join(QString()),
             states);
    const QString journalLine =
        QString(box.text).replace(QStringLiteral("\n\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    QVERIFY2(journal()->text().contains(journalLine +
                                        (send ? QStringLiteral(" Réponse : Envoyer\n")
                                              : QStringLiteral(" Réponse : Ne rien envoyer\n"))),
             qPrintable(journal()->text()));
}

QTEST_MAIN(WindowEdgesTest)
#include "tst_window_edges.moc"
