// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as it starts, the quit confirmation and the display of errors that escape handlers.
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "core/AppError.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/ComLed.h"
#include "ui/ErrorBoxes.h"
#include "ui/HandlerGuard.h"
#include "ui/StepGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qtestspontaneevent.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Reads whatever text a control puts in front of the user, trying one widget class after another.
// Push buttons and radio buttons both come in through QAbstractButton, and a group box answers
// with its title. Any other widget gives an empty string rather than a failure, so its row in the
// startup table has to expect "".
QString shownText(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    return {};
}

// Where a window of this frame size stands when centred in the area; one larger than the area
// keeps its top left corner in it, so that its title bar stays in reach.
QPoint centredIn(const QRect& area, const QSize& frame) {
    // Half the spare room goes on each side, and max() holds a negative offset at zero. In an area
    // 1920 wide at x 0, a frame of 700 stands at 610. In an area 600 wide the same frame would get
    // -50, and so stays at the area's left edge.
    return {area.x() + std::max(0, (area.width() - frame.width()) / 2),
            area.y() + std::max(0, (area.height() - frame.height()) / 2)};
}

// The window's close box, as the window system delivers it.
bool closeFromWindowSystem(QWidget& window) {
    QCloseEvent event;
    // An event built in code does not count as coming from the window system, so the mark is set
    // by hand.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify() is called directly because sendEvent() would clear that mark. The event goes to the
    // QWindow, where a click on the close box arrives, and windowHandle() is null before the
    // native window exists, so callers show the window first.
    QApplication::instance()->notify(window.windowHandle(), &event);
    // The event starts out accepted, so false means the window refused to close.
    return event.isAccepted();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table for the slot of the same name, which then runs once per row.
// Tests that need the window build a fresh form, so nothing one test changes reaches the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Several tests close the only window there is. With Qt's default, that would ask the whole
    // application to quit while later tests still need its event loop for their windows and boxes.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void startupControls_data();
    void startupControls();
    void startupValuesAndComponents();
    void startupGrid();
    void scrollBarsOnlyWhenTheWindowIsSmaller_data();
    void scrollBarsOnlyWhenTheWindowIsSmaller();
    void quitConfirmation_data();
    void quitConfirmation();
    void windowCentredOnTheScreen_data();
    void windowCentredOnTheScreen();
    void quitConfirmationCentredOnTheScreen();
    void sessionQuitIsAskedOnce();
    void closeBoxAsksAfterACancelledLogOff();
    void fullStopRule_data();
    void fullStopRule();
    void escapedErrorIsShownAndProgramGoesOn();
};

// The startup state of the controls, one per row. A geometry is x, y, width and height relative to
// the parent widget. The two flags differ for a control that was not disabled itself but sits in a
// disabled panel: it has true, then false. The panels themselves, and Button2, have false twice.
void MainWindowTest::startupControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabledInItself");
    QTest::addColumn<bool>("takesInput");

    // The object name is also the row's tag, so a failing row tells which control is wrong.
    const auto row = [](const char* name, QRect geometry, const QString& text, bool self,
                        bool input) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << text << self << input;
    };
    // Top row and bottom label.
    row("Button9", {8, 8, 177, 33}, "Configuration RS232", true, true);
    row("Button1", {192, 8, 113, 33}, "Ouverture du port", true, true);
    row("Button2", {312, 8, 113, 33}, "Fermeture du port", false, false);
    row("ComLed1", {432, 8, 33, 33}, "", true, true);
    row("ComLed2", {464, 8, 33, 33}, "", true, true);
    row("ComLed3", {496, 8, 33, 33}, "", true, true);
    row("Label5", {24, 588, 308, 20}, "https://ondavel.example.org", true, true);
    // Manual panel.
    row("GroupBoxCommande10voies", {8, 48, 681, 257}, "Commande manuelle des 10 voies", false,
        false);
    row("Edit10", {8, 24, 49, 21}, "Voie 10", true, false);
    row("Edit1", {512, 24, 49, 21}, "Voie 1", true, false);
    row("GroupBoxVoie10", {8, 48, 49, 81}, "Voie 10", true, false);
    row("GroupBoxVoie5", {288, 48, 49, 81}, "Voie 5", true, false);
    // This rectangle comes back unchanged for Labelv1: positions count from the parent's corner,
    // so equal values do not mean the same place in the window.
    row("Labelv10", {16, 24, 20, 37}, "0", true, false);
    row("Labelv1", {16, 24, 20, 37}, "0", true, false);
    row("Button10toggle", {8, 136, 49, 25}, "Comp.", true, false);
    row("Button1toggle", {512, 136, 49, 25}, "Comp.", true, false);
    row("RadioGroupOption", {8, 176, 145, 73}, "Option", true, false);
    row("RadioGroupOptionItem0", {8, 20, 133, 20}, "Commande immédiate", true, false);
    row("RadioGroupOptionItem1", {8, 44, 133, 20}, "Commande différée", true, false);
    row("ButtonValidation", {160, 176, 81, 73}, "Validation", true, false);
    row("Button0", {264, 176, 81, 33}, "Sorties à 0", true, false);
    row("Button_1", {352, 176, 81, 33}, "Sorties à 1", true, false);
    row("Buttontoggle", {264, 216, 81, 33}, "Compléments", true, false);
    row("Label2", {568, 48, 63, 13}, "Sorties [Hex.]", true, false);
    row("EditNewValeurHex", {568, 68, 73, 45}, "000", true, false);
    row("ButtonHex", {568, 136, 65, 25}, "Validation", true, false);
    row("Label1", {448, 220, 112, 13}, "Sorties effectives [Hex.]", true, false);
    row("EditValeurHex", {568, 200, 73, 45}, "000", true, false);
    // Sequencer panel.
    row("GroupBoxSequenceur", {8, 312, 681, 273}, "Séquenceur automatique", false, false);
    row("StringGrid1", {10, 15, 655, 178}, "", true, false);
    row("ButtonOuvrir", {552, 200, 121, 25}, "Ouvrir une séquence", true, false);
    row("ButtonEnregistrer", {552, 232, 121, 25}, "Enregistrer la séquence", true, false);
    row("ButtonChoix0", {8, 200, 33, 25}, "0", true, false);
    row("ButtonChoix1", {8, 232, 33, 25}, "1", true, false);
    row("EditPas", {424, 232, 49, 21}, "1000", true, false);
    row("ButtonLecture", {208, 200, 105, 25}, "Lecture continue", true, false);
    row("Buttonpasapas", {208, 232, 105, 25}, "Lecture pas à pas", true, false);
    row("ButtonNouveauPas", {56, 200, 129, 25}, "Nouveau pas", true, false);
    row("ButtonSupprimerpas", {56, 232, 129, 25}, "Supprimer le dernier pas", true, false);
    row("ButtonStop", {320, 200, 73, 25}, "Arrêt", true, false);
    row("EditPasnumero", {488, 200, 49, 21}, "1", true, false);
    row("ButtonValidationDuree", {480, 232, 65, 25}, "Validation", true, false);
    row("LabelPas", {320, 236, 94, 13}, "Durée d'un pas (ms)", true, false);
    row("Label3", {448, 204, 31, 13}, "Pas n°", true, false);
}

void MainWindowTest::startupControls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, enabledInItself);
    QFETCH(bool, takesInput);

    // Built anew for each row and never shown, so these are the values the form has straight after
    // construction.
    FormUnderTest form;
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(shownText(widget), text);
    // Qt sets WA_ForceDisabled only on a widget that was disabled explicitly, while isEnabled() is
    // also false under a disabled parent. Comparing both tells a disabled button from a usable one
    // that waits for its panel.
    QCOMPARE(!widget->testAttribute(Qt::WA_ForceDisabled), enabledInItself);
    QCOMPARE(widget->isEnabled(), takesInput);
}

void MainWindowTest::startupValuesAndComponents() {
    FormUnderTest form;
    // Asking for the id creates the native window. Without it windowHandle() would still be null
    // on the next line, as the form has not been shown yet.
    form.winId(); // the title as the window system shows it
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Ondavel     v1.1.1"));
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.PaintValue(), QStringLiteral("1"));
    QCOMPARE(form.Sequencer1->stepCount(), 1);
    QCOMPARE(form.Sequencer1->currentStep(), 1);
    QCOMPARE(form.BoardLink1->pendingAnswers(), 0);
    QCOMPARE(form.optionItemIndex(), 1);
    QVERIFY(!form.Timer1->isActive());
    // The same duration as the "1000" that EditPas starts with in the table of controls.
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(!form.ComPort1->Connected());
    for (ComLed* led : {form.ComLed1, form.ComLed2, form.ComLed3})
        QVERIFY(!led->isLit());
    QCOMPARE(form.ComLed1->kind(), ComLed::Kind::Green);
    QCOMPARE(form.ComLed2->kind(), ComLed::Kind::Yellow);
    QCOMPARE(form.EditValeurHex->isReadOnly(), true);
    QCOMPARE(form.EditPasnumero->isReadOnly(), true);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The form's own focusWidget() is asked, not QApplication's, so the check holds even when the
    // window has not been made the active one.
    QCOMPARE(form.focusWidget(), form.Button1);
    // The first control of the tab order comes after the first two buttons.
    QCOMPARE(form.Button1->nextInFocusChain(), form.Button2);
}

// cell() takes the column first, then the row, and counts the headers: row 0 holds the column
// titles and column 0 the step numbers.
void MainWindowTest::startupGrid() {
    FormUnderTest form;
    const StepGrid& grid = *form.StringGrid1;
    QCOMPARE(grid.cell(0, 0), QStringLiteral("Pas n°"));
    for (int col = 1; col <= 10; ++col) {
        // The channels run from right to left as the bits of a number do: column 1 is "Voie 10"
        // and column 10 is "Voie 1".
        QCOMPARE(grid.cell(col, 0), QStringLiteral("Voie %1").arg(11 - col));
        QCOMPARE(grid.cell(col, 1), QStringLiteral("0"));
    }
    // The arrows mark the current step. Only this first step has values; the rows below it are
    // numbered but blank.
    QCOMPARE(grid.cell(0, 1), QStringLiteral("1 >>"));
    for (int row = 2; row <= 1024; ++row) {
        QCOMPARE(grid.cell(0, row), QString::number(row));
        for (int col = 1; col <= 10; ++col)
            QVERIFY(grid.cell(col, row).isEmpty());
    }
    // The model leaves the headers out of its counts, hence 1024 and 10 although cell() accepts
    // indexes from 0 up to those numbers.
    QCOMPARE(grid.model()->rowCount(), 1024);
    QCOMPARE(grid.model()->columnCount(), 10);
}

// The window's own size, as the window system gives it: a client area a fraction of a pixel short
// of the layout (a fractional scale factor rounded down) keeps the whole window in view.
void MainWindowTest::scrollBarsOnlyWhenTheWindowIsSmaller_data() {
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("the layout's size") << QSize(696, 610) << false << false;
    QTest::newRow("one pixel short each way") << QSize(695, 609) << false << false;
    QTest::newRow("larger") << QSize(900, 800) << false << false;
    // Each of the last two sizes is short in one direction and has room to spare in the other, 90
    // pixels here and 104 in the next row. The bar that appears takes some of that room without
    // calling for the second bar.
    QTest::newRow("narrower") << QSize(600, 700) << true << false;
    QTest::newRow("lower") << QSize(800, 500) << false << true;
}

void MainWindowTest::scrollBarsOnlyWhenTheWindowIsSmaller() {
    QFETCH(QSize, clientSize);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    FormUnderTest form;
    form.resize(clientSize);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* area = qobject_cast<QScrollArea*>(form.centralWidget());
    QVERIFY(area);
    // The layout may settle only after the window is exposed, so this check lets the event loop
    // run until the bar is as expected or time is up.
    QTRY_COMPARE(area->horizontalScrollBar()->isVisible(), horizontal);
    QCOMPARE(area->verticalScrollBar()->isVisible(), vertical);
    // The layout itself never stretches with the window.
    const QSize client = form.Label5->parentWidget()->size();
    // One pixel of play each way, for the row whose window is a pixel short. The upper bounds
    // matter most for the 900 x 800 row, where a stretching layout would exceed them.
    QVERIFY2(client.width() >= 695 && client.width() <= 696 && client.height() >= 609 &&
                 client.height() <= 610,
             qPrintable(QStringLiteral("%1 x %2").arg(client.width()).arg(client.height())));
}

// Only an explicit OK closes the window. Escape and the box's own close button count as a refusal.
void MainWindowTest::quitConfirmation_data() {
    QTest::addColumn<BoxCatcher::Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("OK") << BoxCatcher::Answer::Ok << true;
    QTest::newRow("Annuler") << BoxCatcher::Answer::Cancel << false;
    QTest::newRow("Escape") << BoxCatcher::Answer::Escape << false;
    QTest::newRow("close box") << BoxCatcher::Answer::CloseBox << false;
}

void MainWindowTest::quitConfirmation() {
    QFETCH(BoxCatcher::Answer, answer);
    QFETCH(bool, closes);

    FormUnderTest form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The catcher has to be in place before close(), which returns only once the question has been
    // answered.
    BoxCatcher catcher(answer);
    QCOMPARE(form.close(), closes);
    QCOMPARE(form.isVisible(), !closes);

    QCOMPARE(catcher.boxes().size(), 1);
    const CaughtBox& box = catcher.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Confirmation"));
    QCOMPARE(box.text, QStringLiteral("Voulez-vous vraiment quitter l'application ?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QStringList({"OK", "Annuler"}));
    QCOMPARE(box.defaultButton, QStringLiteral("OK"));
}

void MainWindowTest::windowCentredOnTheScreen_data() {
    QTest::addColumn<QSize>("clientSize");
    QTest::newRow("the layout's size") << QSize(696, 610);
    QTest::newRow("smaller") << QSize(400, 300);
}

void MainWindowTest::windowCentredOnTheScreen() {
    QFETCH(QSize, clientSize);
    FormUnderTest form;
    form.resize(clientSize);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    // The whole frame is centred, title bar and borders included, so frameGeometry() is compared
    // and not geometry(). The available area may itself start away from 0, 0, for instance beside
    // a panel.
    QCOMPARE(form.frameGeometry().topLeft(), centredIn(area, form.frameGeometry().size()));
}

void MainWindowTest::quitConfirmationCentredOnTheScreen() {
    FormUnderTest form;
    form.resize(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(10, 10); // the box must not follow the window
    QRect box;
    QRect area;
    BoxCatcher catcher(BoxCatcher::Answer::Cancel);
    // The box is measured while it is on screen, since it has been dismissed by the time close()
    // returns.
    catcher.onBox = [&](QMessageBox* shown) {
        box = shown->frameGeometry();
        area = shown->screen()->availableGeometry();
    };
    QVERIFY(!form.close());
    QCOMPARE(catcher.boxes().size(), 1);
    // A box larger than the area would be held at its corner by centredIn(), and the comparison
    // below would then say nothing about centring.
    QVERIFY(box.width() < area.width() && box.height() < area.height());
    QCOMPARE(box.topLeft(), centredIn(area, box.size()));
}

// The session's own quit, once agreed to, closes the window without a second question.
void MainWindowTest::sessionQuitIsAskedOnce() {
    FormUnderTest form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    BoxCatcher catcher(BoxCatcher::Answer::Ok);
    QVERIFY(form.sessionMayEnd(true));
    QCOMPARE(catcher.boxes().size(), 1);
    QApplication::closeAllWindows(); // what the session's quit does
    QVERIFY(!form.isVisible());
    // The catcher would have answered OK to a second question as well and the window would have
    // closed all the same. Only the unchanged count shows that none was asked.
    QCOMPARE(catcher.boxes().size(), 1);
}

// "OK" during a log-off that another program then cancels: a later close box asks again.
void MainWindowTest::closeBoxAsksAfterACancelledLogOff() {
    FormUnderTest form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    BoxCatcher catcher(BoxCatcher::Answer::Ok);
    QVERIFY(form.sessionMayEnd(true));
    QCOMPARE(catcher.boxes().size(), 1);

    // With Cancel set, an agreement left over from the log-off would show twice: the close would
    // be accepted, and the count would stay at 1.
    catcher.setAnswer(BoxCatcher::Answer::Cancel);
    QVERIFY(!closeFromWindowSystem(form));
    QCOMPARE(catcher.boxes().size(), 2);
    QVERIFY(form.isVisible());

    catcher.setAnswer(BoxCatcher::Answer::Ok);
    QVERIFY(closeFromWindowSystem(form));
    QCOMPARE(catcher.boxes().size(), 3);
    QVERIFY(!form.isVisible());
}

// In these rows the last character decides. The rule is not simply to leave punctuation alone: a
// question mark gets a full stop after it, an exclamation mark does not. An empty message has no
// last character and stays empty.
void MainWindowTest::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Port absent"
                            << "Port absent.";
    QTest::newRow("digit") << "Code 5"
                           << "Code 5.";
    QTest::newRow("question mark") << "Pourquoi ?"
                                   << "Pourquoi ?.";
    QTest::newRow("full stop") << "Fini."
                               << "Fini.";
    QTest::newRow("exclamation") << "Erreur !"
                                 << "Erreur !";
    QTest::newRow("parenthesis") << "Unable to open com port (win error code: 2)"
                                 << "Unable to open com port (win error code: 2)";
    QTest::newRow("space") << "Fin "
                           << "Fin ";
    QTest::newRow("empty") << ""
                           << "";
}

void MainWindowTest::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFullStop(message), shown);
}

void MainWindowTest::escapedErrorIsShownAndProgramGoesOn() {
    FormUnderTest form;
    BoxCatcher catcher;
    // Run from the event loop, as a click's handler is.
    QMetaObject::invokeMethod(
        &form,
        [&] {
            // An exception must not travel through Qt's event loop, so runGuarded() has to stop it
            // here. The text is set before the throw so that the end of the test can tell whether
            // it was kept.
            runGuarded([&] {
                form.EditPasnumero->setText(QStringLiteral("7"));
                throw std::runtime_error("Le port a disparu");
            });
        },
        Qt::QueuedConnection);
    // The queued handler first runs during this wait. The box is counted while it may still be
    // open, so the next line waits for it to go.
    QTRY_COMPARE(catcher.boxes().size(), 1);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    // The box is gone and the event loop still runs what is queued after it.
    bool ranAfter = false;
    QMetaObject::invokeMethod(
        &form, [&] { ranAfter = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(ranAfter);
    const CaughtBox& box = catcher.boxes().first();
    QCOMPARE(box.caption, applicationTitle());
    // The thrown text ends in a letter, so it is shown with the full stop that withFullStop()
    // adds.
    QCOMPARE(box.text, QStringLiteral("Le port a disparu."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    // What the handler changed before it failed stays changed.
    QCOMPARE(form.EditPasnumero->text(), QStringLiteral("7"));

    // An error the user has already been told about ends the handler without a second box.
    runGuarded(
        [] { throw AppError(AppError::Kind::WriteFailed, EIO, AppError::Report::AlreadyShown); });
    // Still the one box of the first error. Getting this far also shows that runGuarded() let the
    // second exception go no further.
    QCOMPARE(catcher.boxes().size(), 1);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
