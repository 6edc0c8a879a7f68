// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The manual panel against a virtual board: the commands, the send option and the hex entry.
#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "VirtualBoard.h"
#include "core/OutputModel.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The values double as option item indexes: they are passed to setOptionItemIndex() and compared
// with optionItemIndex(), so they have to follow the order of the radio items,
// RadioGroupOptionItem0 being the immediate one.
constexpr int Immediate = 0;
constexpr int Deferred = 1;

// Ten state texts, Voie 10 first as they stand on screen.
QStringList statesOf(int value) {
    // Index 0 is Voie 10 and index 9 is Voie 1, so bit b lands at index 9 - b: 0x201 gives "1",
    // eight times "0", then "1". Bits above 9 are dropped.
    QStringList texts;
    for (int bit = 9; bit >= 0; --bit)
        texts << ((value >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    return texts;
}

// High byte first: "03ff" becomes the two bytes 03 and FF. The tables spell their frames out this
// way, apart from the expectations built with frameOf().
QByteArray frame(const char* hex) {
    return QByteArray::fromHex(hex);
}

// Pads to three digits and uses capitals, as both value fields do: 2 gives "002", 0x1FE gives
// "1FE".
QString hexText(int value) {
    return QStringLiteral("%1").arg(value, 3, 16, QLatin1Char('0')).toUpper();
}

// Erreur 02, 03 and 04 share the last text; they differ by caption alone.
QString errorText(const QString& caption) {
    if (caption == "Erreur 01")
        return "Valeur hexadécimale non valide (3 chiffres) !";
    if (caption == "Erreur 05")
        return "La valeur doit être comprise entre 000 et 3FF";
    return "Valeur hexadécimale non valide !";
}

// The window with its port open on a virtual board that answers every frame with 'U'.
class OpenPanel {
public:
    // The port name has to be in the settings before the click that opens it. A failure is not
    // reported here, so each test begins by checking isOpen().
    OpenPanel() {
        form.ComPort1->settings().port = board.portPath();
        form.Button1->click();
    }

    bool isOpen() const {
        return form.ComPort1->Connected() && form.GroupBoxCommande10voies->isEnabled();
    }

    // As a command would leave them: captions and "Sorties [Hex.]", nothing sent.
    void setStates(const QStringList& voie10ToVoie1) {
        // The list starts with Voie 10 while ChannelStates starts with Voie 1, hence the reversed
        // index: n = 1 reads element 9, n = 10 reads element 0. The list must hold ten texts.
        ChannelStates states;
        for (int n = 1; n <= FormUnderTest::ChannelCount; ++n)
            states.at(std::size_t(n - 1)) = voie10ToVoie1.at(FormUnderTest::ChannelCount - n);
        form.Outputs1->setStates(states);
    }

    // Reads the captions in the order setStates() takes them, so the result compares directly with
    // statesOf().
    QStringList states() const {
        QStringList texts;
        for (int n = FormUnderTest::ChannelCount; n >= 1; --n)
            texts << form.channelLabel(n)->text();
        return texts;
    }

    // Clicks as the user would (nothing happens on a disabled control) and lets the board's
    // answer to any frame be handled before the next click.
    bool click(const QString& name) {
        // False means a misspelt name or an answer that never came. A disabled control still gives
        // true, since its click does nothing and no answer is pending.
        auto* control = form.findChild<QAbstractButton*>(name);
        if (!control)
            return false;
        control->click();
        return settle();
    }

    // Runs the event loop until no answer is awaited, for at most two seconds. With nothing
    // pending it succeeds at once, which is the normal case in deferred mode.
    bool settle() {
        return QTest::qWaitFor([this] { return form.BoardLink1->pendingAnswers() == 0; }, 2000);
    }

    // Frames that reached the board since the last call.
    QList<QByteArray> newFrames() {
        // seen_ counts the frames already handed out, so each frame is returned once. Tests also
        // call this and drop the result, to keep the frames of their own preparation out of the
        // comparison.
        const QList<QByteArray> all = board.frames();
        const QList<QByteArray> fresh = all.mid(seen_);
        seen_ = all.size();
        return fresh;
    }

    // The order matters: members are destroyed in reverse, so the form goes first, while the board
    // and the box catcher it works with still exist.
    VirtualBoard board;
    BoxCatcher boxes;
    FormUnderTest form;

private:
    qsizetype seen_ = 0;
};

} // namespace

// Each test, and each table row, builds its own OpenPanel, so no state, option or frame count
// carries over. The tests act through clicks and keys, then compare the captions, the two value
// fields and the frames the board received.
class ManualPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Windows may close during a row while later rows still need the event loop; by default Qt
    // would ask the application to quit with the last one.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void commands_data();
    void commands();
    void hexEntry_data();
    void hexEntry();
    void closingThePortSelectsDeferredAndSendsNothing();
    void headingsChangeNothing();
};

// "pending" is the text of EditNewValeurHex, what the captions amount to; "effective" is that of
// EditValeurHex, what was last sent. They part company in deferred mode. "frames" leaves out what
// the preparation in commands() sends.
void ManualPanelTest::commands_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QString>("effective");
    QTest::addColumn<bool>("validationEnabled");

    using Frames = QList<QByteArray>;
    QTest::newRow("Sorties à 1, immediate")
        << Immediate << statesOf(0) << QStringList{"Button_1"} << statesOf(0x3FF) << "3FF"
        << Frames{frame("03ff")} << "3FF" << false;
    // A frame carries all ten outputs, not the change: the second one is 0201, with Voie 1 still
    // on, and not 0200.
    QTest::newRow("Comp. Voie 1 then Voie 10, immediate")
        << Immediate << statesOf(0) << QStringList{"Button1toggle", "Button10toggle"}
        << statesOf(0x201) << "201" << Frames{frame("0001"), frame("0201")} << "201" << false;
    QTest::newRow("same Comp. twice")
        << Immediate << statesOf(0) << QStringList{"Button10toggle", "Button10toggle"}
        << statesOf(0) << "000" << Frames{frame("0200"), frame("0000")} << "000" << false;
    // The complement stays within ten bits: 3FF - 201 = 1FE.
    QTest::newRow("Compléments on 201, immediate")
        << Immediate << statesOf(0x201) << QStringList{"Buttontoggle"} << statesOf(0x1FE) << "1FE"
        << Frames{frame("01fe")} << "1FE" << false;
    QTest::newRow("Sorties à 0 with all at 0 still sends")
        << Immediate << statesOf(0) << QStringList{"Button0"} << statesOf(0) << "000"
        << Frames{frame("0000")} << "000" << false;
    QTest::newRow("Sorties à 0 from 3FF, immediate")
        << Immediate << statesOf(0x3FF) << QStringList{"Button0"} << statesOf(0) << "000"
        << Frames{frame("0000")} << "000" << false;

    // Traced from 000: all on gives 3FF, Voie 3 off gives 3FB, and the complement of that is 004.
    const QStringList three{"Button_1", "Button3toggle", "Buttontoggle"};
    QTest::newRow("three commands, deferred: nothing sent")
        << Deferred << statesOf(0) << three << statesOf(0x004) << "004" << Frames{} << "000"
        << true;
    QTest::newRow("three commands, deferred, then Validation")
        << Deferred << statesOf(0) << three + QStringList{"ButtonValidation"} << statesOf(0x004)
        << "004" << Frames{frame("0004")} << "004" << true;
    // Validation sends 155 first, so the second identical frame can come from the switch alone.
    QTest::newRow("switch to immediate sends the unchanged value")
        << Deferred << statesOf(0x155) << QStringList{"ButtonValidation", "RadioGroupOptionItem0"}
        << statesOf(0x155) << "155" << Frames{frame("0155"), frame("0155")} << "155" << false;
    QTest::newRow("switch to immediate sends deferred changes")
        << Deferred << statesOf(0) << QStringList{"Button2toggle", "RadioGroupOptionItem0"}
        << statesOf(0x002) << "002" << Frames{frame("0002")} << "002" << false;
    // The preparation sent 0F0, which stays the effective value while the pending one moves on to
    // 3FF.
    QTest::newRow("switch back to deferred sends nothing")
        << Immediate << statesOf(0x0F0) << QStringList{"RadioGroupOptionItem1", "Button_1"}
        << statesOf(0x3FF) << "3FF" << Frames{} << "0F0" << true;
    // commands() has already selected this item, so the click changes no selection and must not
    // send again.
    QTest::newRow("picking the selected item does nothing")
        << Immediate << statesOf(0x0F0) << QStringList{"RadioGroupOptionItem0"} << statesOf(0x0F0)
        << "0F0" << Frames{} << "0F0" << false;

    // Texts no command writes: anything but "0" counts as on and complements to "0".
    QStringList odd = statesOf(0);
    // Index 9 is Voie 1 and index 8 is Voie 2. Both count as on, so these texts amount to 003.
    odd[9] = "";   // Voie 1
    odd[8] = "10"; // Voie 2
    QStringList oddAfterComp3 = odd;
    oddAfterComp3[7] = "1";
    // 003 plus Voie 3 gives 007. The captions of Voie 1 and 2 keep their odd texts, because a
    // single "Comp." rewrites its own channel and leaves the others as they are.
    QTest::newRow("unexpected texts count as on")
        << Immediate << odd << QStringList{"Button3toggle"} << oddAfterComp3 << "007"
        << Frames{frame("0007")} << "007" << false;
    QTest::newRow("unexpected texts complement to 0")
        << Deferred << odd << QStringList{"Buttontoggle"} << statesOf(0x3FC) << "3FC" << Frames{}
        << "000" << true;
    // Voie 1 goes from empty to "0" while Voie 2 keeps "10", which leaves 002.
    QStringList oddAfterComp1 = odd;
    oddAfterComp1[9] = "0";
    QTest::newRow("Comp. of an empty text") << Deferred << odd << QStringList{"Button1toggle"}
                                            << oddAfterComp1 << "002" << Frames{} << "000" << true;

    // Each "Comp." acts on its own channel only.
    for (int n = 1; n <= FormUnderTest::ChannelCount; ++n) {
        // Voie n is bit n - 1: Voie 1 gives 001, Voie 4 gives 008, Voie 10 gives 200.
        const int value = 1 << (n - 1);
        QTest::addRow("Comp. Voie %d", n)
            << Immediate << statesOf(0) << QStringList{QStringLiteral("Button%1toggle").arg(n)}
            << statesOf(value) << hexText(value) << Frames{frameOf(value)} << hexText(value)
            << false;
    }
}

void ManualPanelTest::commands() {
    QFETCH(int, mode);
    QFETCH(QStringList, start);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, states);
    QFETCH(QString, pending);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QString, effective);
    QFETCH(bool, validationEnabled);

    OpenPanel panel;
    QVERIFY(panel.isOpen());
    panel.setStates(start);
    // Deferred rows set no option: they rely on the window opening in deferred mode.
    if (mode == Immediate) {
        panel.form.setOptionItemIndex(Immediate); // sends the start states
        QVERIFY(panel.settle());
    }
    // Drops the frame sent by the switch to immediate, which would otherwise stand first in the
    // comparison below.
    panel.newFrames();

    for (const QString& name : clicks)
        QVERIFY2(panel.click(name), qPrintable(name));

    QCOMPARE(panel.states(), states);
    QCOMPARE(panel.form.EditNewValeurHex->text(), pending);
    QCOMPARE(panel.newFrames(), frames);
    QCOMPARE(panel.form.EditValeurHex->text(), effective);
    QCOMPARE(panel.form.ButtonValidation->isEnabled(), validationEnabled);
    // No command may raise a message box, whatever the start texts.
    QCOMPARE(panel.boxes.captions(), QStringList{});
}

// The caption tells which check failed: 01 for the length, 02 to 04 for the first, second or third
// character, 05 for a value above 3FF. The value -1 of refused rows is never read.
void ManualPanelTest::hexEntry_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("errorCaption"); // empty for a valid entry
    QTest::addColumn<int>("value");

    const auto refused = [](const char* name, const QString& typed, const char* caption) {
        QTest::newRow(name) << Deferred << typed << QString::fromLatin1(caption) << -1;
    };
    refused("empty", "", "Erreur 01");
    refused("12", "12", "Erreur 01");
    refused("1234", "1234", "Erreur 01");
    // Three characters long, so it passes the length check and fails on its first character.
    refused("space first", " 12", "Erreur 02");
    refused("G00", "G00", "Erreur 02");
    // Small letters are refused: the first "f" is the second character, hence Erreur 03, while
    // "3FF" is accepted below.
    refused("3ff", "3ff", "Erreur 03");
    refused("30G", "30G", "Erreur 04");
    refused("GGG reports the first only", "GGG", "Erreur 02");
    refused("400", "400", "Erreur 05");
    refused("FFF", "FFF", "Erreur 05");
    QTest::newRow("refused in immediate mode") << Immediate << "FFF" << QString("Erreur 05") << -1;

    const auto accepted = [](const char* name, int mode, const QString& typed, int value) {
        QTest::newRow(name) << mode << typed << QString() << value;
    };
    accepted("3FF", Immediate, "3FF", 0x3FF);
    accepted("155", Immediate, "155", 0x155);
    accepted("2AA", Immediate, "2AA", 0x2AA);
    accepted("000", Immediate, "000", 0x000);
    // 0F0 is what hexEntry() prepares, so an entry that changes nothing must still reach the
    // board.
    accepted("the states already held still sends", Immediate, "0F0", 0x0F0);
    accepted("deferred mode still sends", Deferred, "2AA", 0x2AA);
}

void ManualPanelTest::hexEntry() {
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, errorCaption);
    QFETCH(int, value);

    OpenPanel panel;
    QVERIFY(panel.isOpen());
    // A start value other than 000 lets the refused rows show that neither the states nor the
    // effective value moved.
    panel.setStates(statesOf(0x0F0));
    QVERIFY(panel.click("ButtonValidation")); // the board holds 0F0
    if (mode == Immediate) {
        panel.form.setOptionItemIndex(Immediate);
        QVERIFY(panel.settle());
    }
    panel.newFrames();

    QLineEdit* field = panel.form.EditNewValeurHex;
    // The field shows 0F0 at this point, and typed keys would be added to it.
    field->clear();
    QTest::keyClicks(field, typed);
    // Makes sure the field took every key, so that the refusal comes from the button and not from
    // a filter on the input.
    QCOMPARE(field->text(), typed);
    QVERIFY(panel.click("ButtonHex"));

    if (errorCaption.isEmpty()) {
        QCOMPARE(panel.boxes.captions(), QStringList{});
        QCOMPARE(panel.states(), statesOf(value));
        QCOMPARE(panel.newFrames(), QList<QByteArray>{frameOf(value)});
        QCOMPARE(panel.form.EditValeurHex->text(), hexText(value));
        QCOMPARE(field->text(), typed);
        return;
    }
    // This also proves that exactly one box was shown, which constFirst() below depends on.
    QCOMPARE(panel.boxes.captions(), QStringList{errorCaption});
    const CaughtBox& box = panel.boxes.boxes().constFirst();
    QCOMPARE(box.text, errorText(errorCaption));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
    // A refusal empties the field, whereas an accepted entry leaves the typed text in place.
    QCOMPARE(field->text(), QString());
    QCOMPARE(panel.states(), statesOf(0x0F0));
    QCOMPARE(panel.newFrames(), QList<QByteArray>{});
    QCOMPARE(panel.form.EditValeurHex->text(), "0F0");
}

// Closing selects "Commande différée" through its handler, which sends nothing; the states and
// both values stay for the next opening.
void ManualPanelTest::closingThePortSelectsDeferredAndSendsNothing() {
    OpenPanel panel;
    QVERIFY(panel.isOpen());
    panel.form.setOptionItemIndex(Immediate);
    QVERIFY(panel.settle());
    QVERIFY(panel.click("Button10toggle"));
    panel.newFrames();

    QVERIFY(panel.click("Button2"));
    QVERIFY(!panel.form.GroupBoxCommande10voies->isEnabled());
    QCOMPARE(panel.form.optionItemIndex(), Deferred);
    // The group is disabled by now, so isEnabled() would be false in any case. isEnabledTo()
    // leaves the group's own state out and shows that the deferred option enabled the button
    // again.
    QVERIFY(panel.form.ButtonValidation->isEnabledTo(panel.form.GroupBoxCommande10voies));
    QCOMPARE(panel.newFrames(), QList<QByteArray>{});
    QCOMPARE(panel.states(), statesOf(0x200));
    QCOMPARE(panel.form.EditNewValeurHex->text(), "200");
    QCOMPARE(panel.form.EditValeurHex->text(), "200");

    // Closed, no button of the panel reacts.
    QVERIFY(panel.click("Button_1"));
    // 200 and not 3FF: the click reached a disabled button.
    QCOMPARE(panel.states(), statesOf(0x200));
    QCOMPARE(panel.boxes.captions(), QStringList{});
}

void ManualPanelTest::headingsChangeNothing() {
    OpenPanel panel;
    QVERIFY(panel.isOpen());
    panel.form.setOptionItemIndex(Immediate);
    QVERIFY(panel.settle());
    panel.newFrames();

    // "1" is also a state text, so a heading mistaken for a state would turn up in the captions or
    // in the pending value. Selecting everything first makes the key replace the old heading.
    for (int n = 1; n <= FormUnderTest::ChannelCount; ++n) {
        QLineEdit* heading = panel.form.channelHeading(n);
        heading->selectAll();
        QTest::keyClicks(heading, "1");
        QTest::keyClick(heading, Qt::Key_Return);
        QCOMPARE(heading->text(), "1");
    }
    QVERIFY(panel.settle());
    QCOMPARE(panel.states(), statesOf(0));
    QCOMPARE(panel.form.EditNewValeurHex->text(), "000");
    QCOMPARE(panel.newFrames(), QList<QByteArray>{});
}

// Widgets need a QApplication, which this macro creates when the test is built with Qt Widgets.
QTEST_MAIN(ManualPanelTest)
#include "tst_manual_panel.moc"
