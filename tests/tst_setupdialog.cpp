// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "VirtualBoard.h"
#include "link/ComPort.h"
#include "link/PortList.h"
#include "ui/SetupDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Lets the settings travel in a QVariant, which the data tables need for their PortSettings
// columns. It stands before the first use of such a column.
Q_DECLARE_METATYPE(PortSettings)

class SetupDialogTest : public QObject {
    Q_OBJECT
private slots:
    void textsAndChoices();
    void opensOnTheCurrentValues_data();
    void opensOnTheCurrentValues();
    void okAppliesTheSixLists_data();
    void okAppliesTheSixLists();
    void cancelOrCloseAppliesNothing_data();
    void cancelOrCloseAppliesNothing();
    void choicesTakeEffectAtTheNextOpening_data();
    void choicesTakeEffectAtTheNextOpening();
    void portListSortedOnce();
};

namespace {

// The order sets the row numbers used throughout: 0 is the port, 1 the rate, then data bits, stop
// bits, parity and flow control. The lists of six texts in the tests follow the same order.
const char* const listNames[] = {"ComboPort",     "ComboBaudRate", "ComboDataBits",
                                 "ComboStopBits", "ComboParity",   "ComboFlowControl"};

QComboBox* list(QWidget& dialog, int row) {
    return dialog.findChild<QComboBox*>(QLatin1String(listNames[row]));
}

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    return items;
}

// For the port field this is the text in its edit line, which need not be one of the listed ports.
QStringList shownTexts(QWidget& dialog) {
    QStringList texts;
    for (int row = 0; row < 6; ++row) {
        texts << list(dialog, row)->currentText();
    }
    return texts;
}

// Picks a text in each of the six lists; the port field takes it as typed.
void choose(QWidget& dialog, const QStringList& texts) {
    // Typed rather than selected, since the tests use paths such as /dev/pts/9 that the list may
    // not hold.
    list(dialog, 0)->setEditText(texts.at(0));
    for (int row = 1; row < 6; ++row) {
        QComboBox* box = list(dialog, row);
        // The text must match an entry: for an unknown one findText() gives -1, which would leave
        // the list with nothing selected.
        box->setCurrentIndex(box->findText(texts.at(row)));
    }
}

// Runs `act` on the setup dialog once it is shown modally.
void whenDialogShows(std::function<void(SetupDialog&)> act) {
    // Must be called before the dialog opens, because the modal dialog blocks its caller. The
    // timer then fires inside the dialog's own event loop and tries again every 10 ms until the
    // dialog is the active modal widget.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<SetupDialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped before `act` runs, so that events handled during `act` cannot
            // start it a second time. It is deleted later because this code is running from its
            // own signal.
            poll->deleteLater();
            poll->stop();
            act(*dialog);
        }
    });
    poll->start(10);
}

void clickOk(SetupDialog& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
}

// Gives the default settings with `change` applied, so a data row names just the fields that
// differ.
PortSettings settingsWith(const std::function<void(PortSettings&)>& change) {
    PortSettings settings;
    change(settings);
    return settings;
}

} // namespace

void SetupDialogTest::textsAndChoices() {
    // Built but never shown: the texts and lists can be read without running the dialog.
    SetupDialog dialog(PortSettings{}, {"ttyS0", "ttyS1"});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Setup"));
    QCOMPARE(dialog.findChild<QGroupBox*>()->title(), QStringLiteral(" Settings "));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    // Compared in the order the labels are found, so a label moved among the others fails too.
    QCOMPARE(labels, (QStringList{"Port", "Baud rate", "Data bits", "Stop bits", "Parity",
                                  "Flow control"}));
    QCOMPARE(itemsOf(list(dialog, 0)), (QStringList{"ttyS0", "ttyS1"}));
    QCOMPARE(itemsOf(list(dialog, 1)),
             (QStringList{"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400",
                          "19200", "38400", "56000", "57600", "115200", "128000", "256000"}));
    QCOMPARE(itemsOf(list(dialog, 2)), (QStringList{"5", "6", "7", "8"}));
    QCOMPARE(itemsOf(list(dialog, 3)), (QStringList{"1", "1.5", "2"}));
    QCOMPARE(itemsOf(list(dialog, 4)), (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
    QCOMPARE(itemsOf(list(dialog, 5)), (QStringList{"Hardware", "Software", "None", "Custom"}));
    // Starts at 1 because the port list, row 0, takes typed text. The other five accept listed
    // values alone.
    for (int row = 1; row < 6; ++row) {
        QVERIFY(!list(dialog, row)->isEditable());
    }
    const auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ButtonOk"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->text(),
             QStringLiteral("Cancel"));
}

void SetupDialogTest::opensOnTheCurrentValues_data() {
    QTest::addColumn<PortSettings>("current");
    QTest::addColumn<QStringList>("shown");
    // The position in the port list given by the test, whose first entry is the long by-id path:
    // ttyS0 is 1 and ttyS1 is 2.
    QTest::addColumn<int>("portIndex");
    QTest::newRow("defaults") << PortSettings{}
                              << QStringList{"ttyS0", "9600", "8", "1", "None", "None"} << 1;
    QTest::newRow("changed") << settingsWith([](PortSettings& s) {
        s = {"ttyS1", 19200, 7, StopBits::Two, Parity::Even, FlowControl::Hardware};
    }) << QStringList{"ttyS1", "19200", "7", "2", "Even", "Hardware"}
                             << 2;
    QTest::newRow("software") << settingsWith([](PortSettings& s) {
        s = {"ttyS0", 110, 5, StopBits::OneAndHalf, Parity::Mark, FlowControl::Software};
    }) << QStringList{"ttyS0", "110", "5", "1.5", "Mark", "Software"}
                              << 1;
    // A port that is not in the list is still shown in the field, with no entry selected, hence
    // the -1.
    QTest::newRow("typed path, not listed")
        << settingsWith([](PortSettings& s) { s.port = "/dev/pts/7"; })
        << QStringList{"/dev/pts/7", "9600", "8", "1", "None", "None"} << -1;
}

void SetupDialogTest::opensOnTheCurrentValues() {
    QFETCH(PortSettings, current);
    QFETCH(QStringList, shown);
    QFETCH(int, portIndex);
    SetupDialog dialog(current, {"/dev/serial/by-id/usb-FTDI_X-if00-port0", "ttyS0", "ttyS1"});
    QCOMPARE(shownTexts(dialog), shown);
    QCOMPARE(list(dialog, 0)->currentIndex(), portIndex);
}

void SetupDialogTest::okAppliesTheSixLists_data() {
    QTest::addColumn<PortSettings>("before");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<PortSettings>("after");
    // Each of the six fields differs from its default, so a list that is not applied shows up.
    QTest::newRow("all six") << PortSettings{}
                             << QStringList{"/dev/pts/9", "19200", "7", "2", "Even", "Hardware"}
                             << PortSettings{"/dev/pts/9",  19200,        7,
                                             StopBits::Two, Parity::Even, FlowControl::Hardware};
    // The rate starts at 19200, so ending at the default 9600 shows that "Custom" sets the rate
    // and does not just leave it alone.
    QTest::newRow("Custom rate is 9600")
        << settingsWith([](PortSettings& s) { s.baudRate = 19200; })
        << QStringList{"ttyS0", "Custom", "8", "1", "None", "None"} << PortSettings{};
    QTest::newRow("software flow")
        << PortSettings{} << QStringList{"ttyS0", "9600", "8", "1", "None", "Software"}
        << settingsWith([](PortSettings& s) { s.flowControl = FlowControl::Software; });
    QTest::newRow("no flow") << settingsWith([](PortSettings& s) {
        s.flowControl = FlowControl::Hardware;
    }) << QStringList{"ttyS0", "9600", "8", "1", "None", "None"}
                             << PortSettings{};
    // Starts from Hardware because the default is None: a "Custom" that reset the flow control
    // would go unseen from there.
    const PortSettings hardware =
        settingsWith([](PortSettings& s) { s.flowControl = FlowControl::Hardware; });
    QTest::newRow("Custom flow leaves it")
        << hardware << QStringList{"ttyS0", "9600", "8", "1", "None", "Custom"} << hardware;
    // An emptied field is applied as it is. The former port is not kept in its place.
    QTest::newRow("empty port field")
        << PortSettings{} << QStringList{"", "9600", "8", "1", "None", "None"}
        << settingsWith([](PortSettings& s) { s.port.clear(); });
}

void SetupDialogTest::okAppliesTheSixLists() {
    QFETCH(PortSettings, before);
    QFETCH(QStringList, chosen);
    QFETCH(PortSettings, after);
    ComPort port;
    port.settings() = before;
    // Set up first, since showSetupDialog() does not return until the dialog is closed. That is
    // also why the captured references are still valid when the action runs.
    whenDialogShows([&](SetupDialog& dialog) {
        choose(dialog, chosen);
        clickOk(dialog);
    });
    // The dialog is given the port's own settings by reference, so OK is seen directly in the
    // ComPort.
    showSetupDialog(port.settings(), nullptr);
    QCOMPARE(port.settings(), after);
}

void SetupDialogTest::cancelOrCloseAppliesNothing_data() {
    QTest::addColumn<std::function<void(SetupDialog&)>>("dismiss");
    // Wrapped explicitly because the column's type is std::function, and a bare lambda streamed
    // into the row would have a type of its own.
    QTest::newRow("Cancel") << std::function<void(SetupDialog&)>([](SetupDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
    });
    QTest::newRow("Escape") << std::function<void(SetupDialog&)>(
        [](SetupDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QTest::newRow("close box") << std::function<void(SetupDialog&)>(
        [](SetupDialog& dialog) { dialog.close(); });
}

void SetupDialogTest::cancelOrCloseAppliesNothing() {
    QFETCH(std::function<void(SetupDialog&)>, dismiss);
    ComPort port;
    whenDialogShows([&](SetupDialog& dialog) {
        // Changes all six lists before the dialog is dismissed, so a value applied by mistake
        // would differ from the defaults checked below.
        choose(dialog, {"/dev/pts/9", "19200", "7", "2", "Even", "Hardware"});
        dismiss(dialog);
    });
    showSetupDialog(port.settings(), nullptr);
    QCOMPARE(port.settings(), PortSettings{});
}

void SetupDialogTest::choicesTakeEffectAtTheNextOpening_data() {
    QTest::addColumn<bool>("accepted");
    // The rate expected on the line: the chosen 19200 after OK, the default 9600 after Cancel.
    QTest::addColumn<int>("baud");
    QTest::newRow("OK") << true << 19200;
    QTest::newRow("Cancel") << false << 9600;
}

void SetupDialogTest::choicesTakeEffectAtTheNextOpening() {
    QFETCH(bool, accepted);
    QFETCH(int, baud);
    VirtualBoard board;
    ComPort port;
    // Set before the dialog runs, so the port can be opened on the virtual board even when the
    // choices are cancelled.
    port.settings().port = board.portPath();
    whenDialogShows([&](SetupDialog& dialog) {
        // Rate, stop bits and flow control differ from the defaults. These are the three things
        // read back from the line below.
        choose(dialog, {board.portPath(), "19200", "8", "2", "None", "Hardware"});
        accepted ? clickOk(dialog) : dialog.reject();
    });
    showSetupDialog(port.settings(), nullptr);

    // Opening the port is what puts the settings on the line, so the line is read after this and
    // not after the dialog.
    port.setConnected(true);
    const termios line = board.lineSettings();
    QCOMPARE(VirtualBoard::baudOf(line), baud);
    // CSTOPB set means two stop bits and CRTSCTS hardware flow control. Both were chosen in the
    // dialog and neither is a default, so each must be set after OK and clear after Cancel.
    QCOMPARE(bool(line.c_cflag & CSTOPB), accepted);
    QCOMPARE(bool(line.c_cflag & CRTSCTS), accepted);
}

void SetupDialogTest::portListSortedOnce() {
    // The by-id path comes first, ahead of the plain names. These are sorted, and ttyS1, given
    // twice, is listed once.
    QCOMPARE(portChoices({"ttyUSB0", "ttyS1", "ttyS0", "ttyS1"},
                         {"/dev/serial/by-id/usb-FTDI_X-if00-port0"}),
             (QStringList{"/dev/serial/by-id/usb-FTDI_X-if00-port0", "ttyS0", "ttyS1", "ttyUSB0"}));
}

// The dialog's widgets need the full QApplication this main creates, which is also the parent of
// the polling timer.
QTEST_MAIN(SetupDialogTest)
#include "tst_setupdialog.moc"
