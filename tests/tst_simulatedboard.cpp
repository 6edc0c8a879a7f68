// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window on the board simulated inside the program: chosen in the setup dialog, it works as a
// board on a serial port does, with no hardware, and the window says so in its title.
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "StepValues.h"
#include "VirtualBoard.h"
#include "link/BoardLink.h"
#include "link/PortList.h"
#include "ui/ComLed.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString simulationSuffix = QStringLiteral(" (simulation)");

// Every named control of the window with whether it can be used, as the user meets it.
QStringList usableControls(const FormUnderTest& form) {
    QStringList states;
    for (const QWidget* control : form.findChildren<const QWidget*>()) {
        if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_"))
            states << QStringLiteral("%1 %2").arg(control->objectName(),
                                                  control->isEnabled() ? "usable" : "locked");
    }
    return states;
}

} // namespace

class SimulatedBoardWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup();

    void chosenInTheSetupDialogAndShownInTheTitle();
    void manualCommandsAndPlaybackReachTheBoard();
    void locksHoldAsWithASerialPort();

private:
    // Chooses the first entry of the port list in "Configuration RS232", then opens.
    void chooseSimulatedBoardAndOpen();
    QList<QByteArray> framesAtBoard() const;

    std::unique_ptr<FormUnderTest> form_;
    std::unique_ptr<QSignalSpy> frames_;
};

void SimulatedBoardWindowTest::init() {
    form_ = std::make_unique<FormUnderTest>();
    frames_ = std::make_unique<QSignalSpy>(&form_->BoardLink1->simulatedBoard(),
                                           &SimulatedBoard::frameReceived);
}

void SimulatedBoardWindowTest::cleanup() {
    frames_.reset();
    form_.reset();
}

void SimulatedBoardWindowTest::chooseSimulatedBoardAndOpen() {
    BoxCatcher catcher;
    QString firstPort;
    catcher.onDialog = [&](QDialog* dialog) {
        auto* port = dialog->findChild<QComboBox*>("ComboPort");
        firstPort = port->itemText(0);
        port->setCurrentIndex(0);
        dialog->findChild<QPushButton*>("ButtonOk")->click();
    };
    form_->Button9->click();
    QCOMPARE(firstPort, QStringLiteral("Carte simulée"));
    QCOMPARE(form_->BoardLink1->settings().port, simulatedBoardName());
    form_->Button1->click();
    QVERIFY(catcher.boxes().isEmpty());
    QVERIFY(form_->BoardLink1->isConnected());
}

QList<QByteArray> SimulatedBoardWindowTest::framesAtBoard() const {
    QList<QByteArray> frames;
    for (const QList<QVariant>& frame : *frames_)
        frames << frame.at(0).toByteArray();
    return frames;
}

void SimulatedBoardWindowTest::chosenInTheSetupDialogAndShownInTheTitle() {
    const QString closedTitle = form_->windowTitle();
    QVERIFY(!closedTitle.endsWith(simulationSuffix));
    chooseSimulatedBoardAndOpen();
    QCOMPARE(form_->windowTitle(), closedTitle + simulationSuffix);
    QVERIFY(form_->ComLed1->isLit());
    QVERIFY(!form_->ComPort1->Connected()); // no device was opened

    form_->Button2->click();
    QCOMPARE(form_->windowTitle(), closedTitle);
    QVERIFY(!form_->ComLed1->isLit());

    // A serial port opened afterwards is no simulation.
    VirtualBoard board;
    form_->BoardLink1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
    QCOMPARE(form_->windowTitle(), closedTitle);
}

void SimulatedBoardWindowTest::manualCommandsAndPlaybackReachTheBoard() {
    chooseSimulatedBoardAndOpen();
    BoxCatcher boxes;
    QSignalSpy tx(form_->BoardLink1, &BoardLink::txLightChanged);
    QSignalSpy rx(form_->BoardLink1, &BoardLink::rxLightChanged);

    // Each command after the answer to the one before, as a user's clicks come.
    const auto answered = [this] { QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0); };
    form_->setOptionItemIndex(0); // "Commande immédiate": sends the states as they are
    answered();
    form_->Button_1->click();
    answered();
    form_->EditNewValeurHex->setText(QStringLiteral("201"));
    form_->ButtonHex->click();
    answered();
    QCOMPARE(framesAtBoard(), framesOf({0x000, 0x3FF, 0x201}));
    QCOMPARE(int(form_->BoardLink1->simulatedBoard().board().outputs()), 0x201);
    QCOMPARE(form_->EditValeurHex->text(), QStringLiteral("201"));
    QTRY_VERIFY(!form_->ComLed2->isLit() && !form_->ComLed3->isLit());
    QCOMPARE(tx.count(), 6); // each frame lit the sending light, and it went out
    QCOMPARE(rx.count(), 6); // and each answer the receiving one

    const QList<int> steps{0x001, 0x2AA, 0x155};
    setStepValues(*form_, steps);
    for (int press = 1; press <= 3; ++press) {
        form_->Buttonpasapas->click();
        answered();
        QCOMPARE(framesAtBoard().size(), 3 + press);
    }
    form_->EditPas->setText(QStringLiteral("20"));
    form_->ButtonValidationDuree->click();
    form_->Buttonpasapas->click(); // the press after the last step: the end
    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(2));
    QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Fin de séquence !"));
    QCOMPARE(boxes.boxes().at(1).text, QStringLiteral("Fin de séquence !"));
    QCOMPARE(framesAtBoard().mid(3), framesOf(steps + steps));
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    QCOMPARE(boxes.boxes().size(), 2); // no answer missing, none wrong
}

void SimulatedBoardWindowTest::locksHoldAsWithASerialPort() {
    // The same window driven the same way on each line, compared at each stage.
    VirtualBoard board;
    FormUnderTest onSerial;
    onSerial.BoardLink1->settings().port = board.portPath();
    form_->BoardLink1->settings().port = simulatedBoardName();
    BoxCatcher boxes;
    const auto stage = [&](const char* name, const std::function<void(FormUnderTest&)>& action) {
        for (FormUnderTest* form : {&onSerial, form_.get()}) {
            action(*form);
            QTRY_COMPARE(form->BoardLink1->pendingAnswers(), 0);
        }
        QVERIFY2(usableControls(onSerial) == usableControls(*form_), name);
        QVERIFY2(boxes.boxes().isEmpty(), name);
    };
    setStepValues(onSerial, {0x001, 0x002, 0x003});
    setStepValues(*form_, {0x001, 0x002, 0x003});

    stage("closed", [](FormUnderTest&) {});
    stage("opened", [](FormUnderTest& form) { form.Button1->click(); });
    stage("immediate command chosen", [](FormUnderTest& form) { form.setOptionItemIndex(0); });
    stage("all outputs to 1", [](FormUnderTest& form) { form.Button_1->click(); });
    stage("step by step", [](FormUnderTest& form) { form.Buttonpasapas->click(); });
    stage("stopped", [](FormUnderTest& form) { form.ButtonStop->click(); });
    stage("continuous play", [](FormUnderTest& form) { form.ButtonLecture->click(); });
    stage("closed during play", [](FormUnderTest& form) { form.Button2->click(); });
    stage("opened again", [](FormUnderTest& form) { form.Button1->click(); });
}

QTEST_MAIN(SimulatedBoardWindowTest)
#include "tst_simulatedboard.moc"
