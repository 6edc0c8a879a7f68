// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The SCPI a bench writes to the board's door, read without a board: the requests of a line and
// the error that stops it, the answers of the route queries, the error queue.
#include "mqtt/ScpiCommand.h"

#include <QTest>

using namespace Scpi;

namespace {

// The words are this test's own, matched letter for letter by the expected column of lines_data().
// A query keeps its "?" so that it can't pass for the command of the same header: "close?" is not
// "close".
QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Identify:
        return QStringLiteral("idn");
    case Kind::Reset:
        return QStringLiteral("rst");
    case Kind::ClearStatus:
        return QStringLiteral("cls");
    case Kind::OperationComplete:
        return QStringLiteral("opc");
    case Kind::OperationCompleteQuery:
        return QStringLiteral("opc?");
    case Kind::NextError:
        return QStringLiteral("err?");
    case Kind::Close:
        return QStringLiteral("close");
    case Kind::CloseExclusive:
        return QStringLiteral("close-excl");
    case Kind::Open:
        return QStringLiteral("open");
    case Kind::OpenAll:
        return QStringLiteral("open-all");
    case Kind::CloseQuery:
        return QStringLiteral("close?");
    case Kind::OpenQuery:
        return QStringLiteral("open?");
    }
    // Past the switch only for a value outside the cases above; the unit then prints without a
    // name and the comparison fails.
    return {};
}

// "close 1,3,4,5; idn" then " !-113" when an error stopped the line.
QString written(const Line& line) {
    QStringList units;
    for (const Request& request : line.requests) {
        QStringList channels;
        for (const int channel : request.channels)
            channels << QString::number(channel);
        // A request without channels prints its name alone, "opc" and not "opc ", which the
        // expected texts rely on.
        units << (kindName(request.kind) +
                  (channels.isEmpty() ? QString() : QLatin1Char(' ') + channels.join(u',')));
    }
    // The code follows the units read before the error. Its leading space stays when there are
    // none, hence " !-113" for a line whose first unit fails and "rst !-113" when a *RST came
    // before.
    QString text = units.join(QStringLiteral("; "));
    if (line.error)
        text += QStringLiteral(" !%1").arg(line.error->code);
    return text;
}

} // namespace

// Qt Test runs lines() and errorText() once for each row their _data() partner adds; the other
// slots run once.
class ScpiTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void errorText_data();
    void errorText();
    void routeAnswers();
    void identification();
    void errorQueue();
};

void ScpiTest::lines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");

    // The forms a bench writes.
    QTest::newRow("identify") << QByteArray("*IDN?") << "idn";
    QTest::newRow("common, lower case, CR") << QByteArray("*rst\r") << "rst";
    QTest::newRow("short form") << QByteArray("ROUT:CLOS (@1)") << "close 1";
    QTest::newRow("long form, mixed case") << QByteArray("route:Close (@2)") << "close 2";
    QTest::newRow("leading colon") << QByteArray(":ROUT:OPEN (@2)") << "open 2";
    // A range takes in both its ends: 3:5 gives 3, 4 and 5, after the 1 that stands alone.
    QTest::newRow("list and range") << QByteArray("ROUT:CLOS (@1,3:5)") << "close 1,3,4,5";
    // The channels keep the order written and are not sorted, so a range may run down.
    QTest::newRow("range downwards") << QByteArray("ROUT:OPEN (@5:3)") << "open 5,4,3";
    // 101 to 110 name the same channels as 1 to 10.
    QTest::newRow("first slot's numbers") << QByteArray("ROUT:CLOS (@101,110)") << "close 1,10";
    QTest::newRow("spaces in the list") << QByteArray("ROUT:CLOS ( @ 1 , 2 : 3 )") << "close 1,2,3";
    QTest::newRow("no space before the list") << QByteArray("ROUT:CLOS(@1)") << "close 1";
    // The first unit leaves the path at ROUT, yet a full header without a leading colon is read
    // from the root, not as ROUT:ROUT:OPEN?.
    QTest::newRow("queries, each header in full")
        << QByteArray("ROUT:CLOS? (@1,2);ROUT:OPEN? (@3)") << "close? 1,2; open? 3";
    QTest::newRow("exclusive") << QByteArray("ROUTE:CLOSE:EXCLUSIVE (@4)") << "close-excl 4";
    QTest::newRow("open all") << QByteArray("ROUT:OPEN:ALL") << "open-all";
    // The second unit goes back to the root by its leading colon, and NEXT may be left out: both
    // forms are one request.
    QTest::newRow("error queue") << QByteArray("SYST:ERR?;:SYSTEM:ERROR:NEXT?") << "err?; err?";
    // After ROUT:CLOS the path is ROUT, so OPEN alone means ROUT:OPEN. A common command such as
    // *OPC? leaves the path as it was, so CLOS? still finds its place.
    QTest::newRow("chain with the path kept")
        << QByteArray("ROUT:CLOS (@1);OPEN (@2);*OPC?;CLOS? (@1)")
        << "close 1; open 2; opc?; close? 1";
    QTest::newRow("operation complete") << QByteArray("*OPC;*CLS") << "opc; cls";
    QTest::newRow("empty line") << QByteArray("") << "";
    QTest::newRow("blank line") << QByteArray("  \t\r") << "";
    // A semicolon at the end opens no empty unit, unlike the two in a row further down, which give
    // -102.
    QTest::newRow("last semicolon") << QByteArray("*RST;") << "rst";

    // What stops a line, after the units before it.
    QTest::newRow("unknown header") << QByteArray("*RST;ROUT:FOO (@1);*CLS") << "rst !-113";
    // A mnemonic matches in its short or its long form only: ROUT or ROUTE, nothing shorter or
    // between.
    QTest::newRow("partial mnemonic") << QByteArray("ROU:CLOS (@1)") << " !-113";
    // ROUT:CLOS:EXCL leaves the path at ROUT:CLOS, where there is no OPEN, nor is there one at the
    // root. The first unit is kept all the same.
    QTest::newRow("path not kept after a leaf's own child")
        << QByteArray("ROUT:CLOS:EXCL (@1);OPEN (@2)") << "close-excl 1 !-113";
    QTest::newRow("query of a command without one") << QByteArray("ROUT:OPEN:ALL?") << " !-113";
    QTest::newRow("error without its question mark") << QByteArray("SYST:ERR") << " !-113";
    QTest::newRow("empty node") << QByteArray("ROUT::CLOS (@1)") << " !-113";
    QTest::newRow("colon alone") << QByteArray(":") << " !-113";
    QTest::newRow("missing list") << QByteArray("ROUT:CLOS") << " !-109";
    // A list with no channel counts as a missing parameter, like no list at all, not as a syntax
    // error.
    QTest::newRow("empty list") << QByteArray("ROUT:CLOS (@)") << " !-109";
    QTest::newRow("parameter not allowed") << QByteArray("*RST 1") << " !-108";
    QTest::newRow("list without @") << QByteArray("ROUT:CLOS (1)") << " !-102";
    QTest::newRow("list unclosed") << QByteArray("ROUT:CLOS (@1") << " !-102";
    QTest::newRow("not a number") << QByteArray("ROUT:CLOS (@x)") << " !-102";
    // Channel numbers are digits only, so -1 is a syntax error, while 0 is well formed and out of
    // range.
    QTest::newRow("sign") << QByteArray("ROUT:CLOS (@-1)") << " !-102";
    QTest::newRow("channel 0") << QByteArray("ROUT:CLOS (@0)") << " !-222";
    QTest::newRow("channel 11") << QByteArray("ROUT:CLOS (@11)") << " !-222";
    QTest::newRow("slot channel 111") << QByteArray("ROUT:CLOS (@111)") << " !-222";
    // The value would be 1: the number is refused for its length.
    QTest::newRow("long number") << QByteArray("ROUT:CLOS (@0000000001)") << " !-222";
    QTest::newRow("empty unit between") << QByteArray("*RST;;*CLS") << "rst !-102";
    QTest::newRow("escape sequence as a header") << QByteArray("\x1b[2J") << " !-113";
    // One byte over the bound: the length is reported, not the unknown header these letters would
    // make.
    QTest::newRow("overlong line") << QByteArray(MaxLine + 1, 'A') << " !-363";
}

void ScpiTest::lines() {
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    QCOMPARE(written(parseLine(line)), expected);
}

void ScpiTest::errorText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("standard") << -113 << QString() << QByteArray(R"(-113,"Undefined header")");
    // The detail goes inside the same quotes as the standard message, after a semicolon, and
    // leaves as UTF-8: the ê is the two bytes c3 aa.
    QTest::newRow("with the profile's words, UTF-8")
        << -221 << QStringLiteral("Voie 1 et Voie 2 sont du même groupe")
        << QByteArray("-221,\"Settings conflict;Voie 1 et Voie 2 sont du m\xc3\xaame groupe\"");
    // A quote inside the string is doubled, so the text ends with three: two for the one after
    // perdue, one to close.
    QTest::newRow("quotes doubled") << -300 << QStringLiteral("la trame « 3FF » \"perdue\"")
                                    << QByteArray("-300,\"Device-specific error;la trame "
                                                  "\xc2\xab 3FF \xc2\xbb \"\"perdue\"\"\"");
}

void ScpiTest::errorText() {
    QFETCH(int, code);
    QFETCH(QString, detail);
    QFETCH(QByteArray, expected);
    QCOMPARE(commandError(code, detail).text(), expected);
}

void ScpiTest::routeAnswers() {
    const Line line = parseLine("ROUT:CLOS? (@1,2,3,1);ROUT:OPEN? (@1,2,3)");
    // Stops the test here on an error, before the requests are indexed below.
    QVERIFY(!line.error);
    // 0x005 has bits 0 and 2 set: channels 1 and 3 are closed. There is one answer for each
    // channel asked, in the order asked, so the repeated 1 is answered twice.
    QCOMPARE(routeStates(line.requests[0], 0x005), QByteArray("1,0,1,1"));
    QCOMPARE(routeStates(line.requests[1], 0x005), QByteArray("0,1,0"));
    // As bits the repeated channel merges: 1, 2 and 3 give 0x001 | 0x002 | 0x004 = 0x007.
    QCOMPARE(line.requests[0].channelBits(), OutputValue(0x007));
}

// The four fields a bench splits at its commas, whatever the board's id holds.
void ScpiTest::identification() {
    // The comma would add a fifth field and the semicolon would look like the next answer of a
    // chain, so each becomes "_". Scpi:: is needed because the bare name finds this slot first.
    QCOMPARE(Scpi::identification(QStringLiteral("usb-FTDI_A,1;2"), QStringLiteral("1.2.0")),
             QByteArray("Ondavel,Carte 10 sorties,usb-FTDI_A_1_2,1.2.0"));
}

void ScpiTest::errorQueue() {
    ErrorQueue queue;
    // Reading an empty queue is no failure: it gives code 0.
    QCOMPARE(queue.next().text(), QByteArray(R"(0,"No error")"));
    for (int i = 0; i < int(ErrorQueue::MaxErrors) + 5; ++i)
        queue.push(commandError(-113));
    QCOMPARE(queue.size(), ErrorQueue::MaxErrors);
    // Starts at 1 to read one error fewer than the queue holds, leaving the newest place for the
    // check after it.
    for (std::size_t i = 1; i < ErrorQueue::MaxErrors; ++i)
        QCOMPARE(queue.next().code, -113);
    // The newest place tells that errors were lost.
    QCOMPARE(queue.next().code, -350);
    // Each read took its error out, so the queue is empty again.
    QCOMPARE(queue.next().code, 0);
    queue.push(commandError(-109));
    queue.clear();
    QCOMPARE(queue.next().code, 0);
}

QTEST_GUILESS_MAIN(ScpiTest)
#include "tst_scpi.moc"
