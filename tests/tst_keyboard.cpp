// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window used from the keyboard alone: the tab chain, and where the focus goes when the
// control that holds it locks itself.
#include "FormUnderTest.h"
#include "VirtualBoard.h"
#include "link/ComPort.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The control that Tab moves to from the focus, in the window's top-level terms: a control of a
// panel counts as its panel.
QString topLevelName(const FormUnderTest& form, QWidget* widget) {
    for (QGroupBox* panel : {form.GroupBoxCommande10voies, form.GroupBoxSequenceur})
        if (panel->isAncestorOf(widget))
            return panel->objectName();
    return widget->objectName();
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup();

    void tabChainThroughOpeningAndClosing();

private:
    // The focus must be on a control of the window that the user can see.
    bool focusOnAVisibleControl();
    // The controls Tab visits from the focus until it comes back to it, collapsed to the
    // window's top-level tab order; empty if it never comes back or lands on no visible control.
    QStringList tabCycle();

    std::unique_ptr<VirtualBoard> board_;
    std::unique_ptr<FormUnderTest> form_;
};

void KeyboardTest::init() {
    board_ = std::make_unique<VirtualBoard>();
    form_ = std::make_unique<FormUnderTest>();
    form_->ComPort1->settings().port = board_->portPath();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void KeyboardTest::cleanup() {
    form_.reset();
    board_.reset();
}

bool KeyboardTest::focusOnAVisibleControl() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != form_.get() || !focus->isVisible() ||
        focus->visibleRegion().isEmpty()) {
        qWarning() << "focus on" << focus;
        return false;
    }
    // Every control of the window carries its name; the containers around them do not.
    if (focus->objectName().isEmpty() || focus->objectName() == QLatin1String("ClientArea")) {
        qWarning() << "focus on" << focus;
        return false;
    }
    return true;
}

QStringList KeyboardTest::tabCycle() {
    QWidget* start = QApplication::focusWidget();
    QStringList names;
    for (int presses = 0; presses < 100; ++presses) {
        if (!focusOnAVisibleControl())
            return {};
        const QString name = topLevelName(*form_, QApplication::focusWidget());
        if (names.isEmpty() || names.last() != name)
            names << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            return names;
    }
    return {};
}

void KeyboardTest::tabChainThroughOpeningAndClosing() {
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
    QCOMPARE(tabCycle(), QStringList({"Button1", "Button9"}));

    // "Ouverture du port" by Space: it locks itself, the focus goes on to "Fermeture du port".
    QTest::keyClick(form_->Button1, Qt::Key_Space);
    QVERIFY(form_->ComPort1->Connected());
    QTRY_COMPARE(QApplication::focusWidget(), form_->Button2);
    QVERIFY(focusOnAVisibleControl());
    QCOMPARE(tabCycle(), QStringList({"Button2", "GroupBoxCommande10voies", "GroupBoxSequenceur"}));

    // "Fermeture du port" by Space: the next control that can take the focus is
    // "Configuration RS232".
    QTest::keyClick(form_->Button2, Qt::Key_Space);
    QVERIFY(!form_->ComPort1->Connected());
    QTRY_COMPARE(QApplication::focusWidget(), form_->Button9);
    QVERIFY(focusOnAVisibleControl());
    QCOMPARE(tabCycle(), QStringList({"Button9", "Button1"}));

    // And round again by the keyboard alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
    QTest::keyClick(form_->Button1, Qt::Key_Space);
    QVERIFY(form_->ComPort1->Connected());
    QTRY_COMPARE(QApplication::focusWidget(), form_->Button2);
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
