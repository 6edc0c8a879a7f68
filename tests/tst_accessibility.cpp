// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader finds in the window: a name of its own for every control that takes input
// or shows a state, the lights' state, and grid cells named by step and channel.
#include "FormUnderTest.h"
#include "core/PlayRecord.h"
#include "ui/ComLed.h"
#include "ui/PlayRecordDialog.h"
#include "ui/StepGrid.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// An object without an interface gives a marker text instead of a null access, so a comparison
// that fails shows the cause in its own message.
QString accessible(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(text) : QStringLiteral("<no interface>");
}

// The class name comes from the meta object, so it is the widget's real class even through a
// QWidget pointer; it still identifies a control whose objectName is empty.
QString describe(const QWidget* widget) {
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QString::fromLatin1(widget->metaObject()->className()));
}

} // namespace

// QTest runs each private slot as a test of its own. Each one builds the form or dialog it looks
// at, so a light lit or a cell painted in one test cannot show in the next.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlHasANameOfItsOwn();
    void lightsTellTheirState();
    void channelStatesTellTheirState();
    void gridCellsNamedByStepAndChannel();
    void recordDialogNamed();
};

void AccessibilityTest::everyControlHasANameOfItsOwn() {
    FormUnderTest form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // What takes input, and what shows a state without taking it.
    QList<QWidget*> controls;
    // The focus policy decides what counts as taking input, so a control added to the form later
    // is checked without being listed here.
    for (QWidget* widget : form.findChildren<QWidget*>())
        if (widget->focusPolicy() != Qt::NoFocus)
            controls << widget;
    // These are added by hand because the focus filter is meant for input controls. A widget that
    // came in both ways would meet its own name in `owners` and fail as its own duplicate.
    controls << form.ComLed1 << form.ComLed2 << form.ComLed3;
    for (int n = 1; n <= FormUnderTest::ChannelCount; ++n)
        controls << form.channelLabel(n);
    // Without a floor on the count, a search that found next to nothing would let the loop below
    // pass having checked almost nothing.
    QVERIFY(controls.size() > 50);

    QHash<QString, QWidget*> owners;
    for (QWidget* control : controls) {
        const QString name = accessible(control, QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(describe(control)));
        // `value` gives a null pointer for a name not seen yet, so only a second holder of the
        // same name gets into this branch.
        if (QWidget* other = owners.value(name))
            QFAIL(qPrintable(QStringLiteral("%1 and %2 are both \"%3\"")
                                 .arg(describe(other), describe(control), name)));
        owners.insert(name, control);
        // A button is found by what it shows.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QVERIFY2(name.startsWith(button->text()), qPrintable(name));
    }
    // The lookup goes from the name to the widget: a name nobody holds gives null and a name on
    // the wrong control gives that control, and both fail.
    QCOMPARE(owners.value(QStringLiteral("Voie 3")), form.Labelv3);
    QCOMPARE(owners.value(QStringLiteral("Comp. voie 3")), form.Button3toggle);
    QCOMPARE(owners.value(QStringLiteral("Titre de la voie 3")), form.Edit3);
    QCOMPARE(owners.value(QStringLiteral("Port ouvert")), form.ComLed1);
    QCOMPARE(owners.value(QStringLiteral("Sorties [Hex.]")), form.EditNewValeurHex);
    QCOMPARE(owners.value(QStringLiteral("Durée d'un pas (ms)")), form.EditPas);
}

void AccessibilityTest::lightsTellTheirState() {
    FormUnderTest form;
    for (ComLed* light : {form.ComLed1, form.ComLed2, form.ComLed3}) {
        QCOMPARE(QAccessible::queryAccessibleInterface(light)->role(), QAccessible::Indicator);
        QCOMPARE(accessible(light, QAccessible::Description), QStringLiteral("éteint"));
        light->setLit(true);
        // The description is asked for again after each change, so it has to follow the light's
        // present state in both directions, not only when it is lit.
        QCOMPARE(accessible(light, QAccessible::Description), QStringLiteral("allumé"));
        light->setLit(false);
        QCOMPARE(accessible(light, QAccessible::Description), QStringLiteral("éteint"));
    }
}

void AccessibilityTest::channelStatesTellTheirState() {
    FormUnderTest form;
    QCOMPARE(accessible(form.Labelv7, QAccessible::Description), QStringLiteral("0"));
    form.Labelv7->setText(QStringLiteral("1"));
    // The name must stay the same while the text changes; only the description carries the state.
    QCOMPARE(accessible(form.Labelv7, QAccessible::Name), QStringLiteral("Voie 7"));
    QCOMPARE(accessible(form.Labelv7, QAccessible::Description), QStringLiteral("1"));
}

void AccessibilityTest::gridCellsNamedByStepAndChannel() {
    FormUnderTest form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Sequencer1->paintCell(3, 1, QStringLiteral("1"));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form.StringGrid1);
    QVERIFY(grid && grid->tableInterface());
    QAccessibleTableInterface* table = grid->tableInterface();
    // Takes column and row counted from 1, as the grid is described here, while `cellAt` wants the
    // row first and counts from 0: `cellName(3, 1)` asks for `cellAt(0, 2)`.
    const auto cellName = [&](int col, int row) {
        QAccessibleInterface* cell = table->cellAt(row - 1, col - 1);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
    };
    // Channels run from right to left, so the channel is 11 minus the column: column 3 is Voie 8,
    // column 10 is Voie 1. A cell's text comes before its step.
    QCOMPARE(cellName(3, 1), QStringLiteral("1, pas 1, Voie 8"));
    QCOMPARE(cellName(10, 1), QStringLiteral("0, pas 1, Voie 1"));
    QCOMPARE(cellName(1, 2), QStringLiteral("Pas 2, Voie 10"));
    QCOMPARE(cellName(1, 1024), QStringLiteral("Pas 1024, Voie 10"));
}

// The record dialog: its plot by its title, its figures as they read, its buttons by what they
// show, the save told apart from the window's own.
void AccessibilityTest::recordDialogNamed() {
    QWidget window;
    PlayRecordDialog dialog(&window);
    PlayRecord record(100, 0);
    record.stepSent(100'000, 100'020, 0x001);
    record.finish(200'000);
    dialog.showRecord(record, QString());
    // The test never calls `show` itself, so this wait succeeds only if `showRecord` has put the
    // dialog on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(
        accessible(dialog.findChild<QWidget*>(QStringLiteral("PlotRetards")), QAccessible::Name),
        QStringLiteral("Retard de chaque pas (ms)"));
    // The expected text is taken from the record itself, so the test ties the label to the record
    // without fixing the wording of the figures.
    QCOMPARE(
        accessible(dialog.findChild<QLabel*>(QStringLiteral("LabelChiffres")), QAccessible::Name),
        record.figuresText());
    QStringList names;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        const QString name = accessible(button, QAccessible::Name);
        QVERIFY2(name.startsWith(button->text()), qPrintable(name));
        names << name;
    }
    // Sorting makes the comparison independent of the order in which the buttons were created.
    names.sort();
    QCOMPARE(names, (QStringList{"Enregistrer… le relevé en chronogramme VCD", "Fermer"}));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
