// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line of ondavel-cli: values, options into a plan, the shortest step the line
// allows, and what is said when the port does not open.
#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "core/ValueArgument.h"
#include "link/LineTiming.h"
#include "link/PortFailureText.h"
#include "mqtt/BridgeOptions.h"

#include <QTest>

#include <cerrno>

// Table-driven checks of the option parsers and their texts: before each test slot, Qt Test runs
// the slot of the same name ending in _data, then calls the test once per row. Accepted command
// lines become a Plan that summary() flattens into one string to compare, and refused ones must
// give a UsageError with the exact French message. The other pairs cover the value parser, the
// exchange time on the line, the text for a failed opening, and the agreement of
// parseBridgeOptions with parseCommandLine. Rows share no state, and the port arrives as plain
// text. PortSettings and AppError::Kind are registered so that they can be table columns, which
// travel through QVariant.
Q_DECLARE_METATYPE(PortSettings)
Q_DECLARE_METATYPE(AppError::Kind)

namespace {

// The plan in one line, so that a table row can say all of it.
QString summary(const Plan& plan) {
    // Values are written back as three hexadecimal digits, so the form typed disappears: "1" and
    // "0000000001" both give 001 in the expected text.
    QStringList values;
    for (OutputValue value : plan.values)
        values << outputValueText(value);
    // The command can be null and is tested before use: a bare --help names none and gives "help:"
    // with nothing after it, while play --help gives "help:play".
    const QString name = plan.command ? QLatin1String(plan.command->name) : QLatin1String();
    // An unset bound is written "-", so that a row can tell "not given" from any number.
    const auto optional = [](const std::optional<int>& n) {
        return n ? QString::number(*n) : QStringLiteral("-");
    };
    // Each arg() call fills the lowest-numbered markers still left, so the calls must stay in
    // marker order, and a new field means renumbering those after it. %9 touches %8 because "
    // loop" and " json" bring their own space. The vcd, record and stats parts appear after svg
    // only when set. A text put in must not itself hold a % and a digit, or a later call would
    // fill it.
    return QStringLiteral("%1 port=%2 line=%3 flow=%4 timeout=%5 hold=%6 step=%7 repeat=%8%9 "
                          "from=%10 to=%11 final=%12 verbose=%13 svg=%14 values=%15 files=%16")
        .arg(plan.action == Plan::Action::Help      ? QStringLiteral("help:") + name
             : plan.action == Plan::Action::Version ? QStringLiteral("version")
                                                    : name)
        .arg(plan.line.port, lineSettingsText(plan.line))
        .arg(int(plan.line.flowControl))
        .arg(plan.answerTimeoutMs)
        .arg(plan.holdMs)
        .arg(plan.stepMs)
        .arg(plan.repeat)
        .arg((plan.loop ? QStringLiteral(" loop") : QString()) +
             (plan.json ? QStringLiteral(" json") : QString()))
        .arg(optional(plan.from), optional(plan.to),
             plan.finalValue ? outputValueText(*plan.finalValue) : QStringLiteral("-"))
        .arg(plan.verbose)
        .arg((plan.svgOut.isEmpty() ? QStringLiteral("-") : plan.svgOut) +
                 (plan.vcdOut.isEmpty() ? QString() : " vcd=" + plan.vcdOut) +
                 (plan.record.isEmpty() ? QString() : " record=" + plan.record) +
                 (plan.stats ? QStringLiteral(" stats") : QString()),
             values.join(u','), plan.files.join(u','));
}

// Sets the four settings that decide how many bits a character takes and how long a bit lasts; the
// port name and the flow control keep the defaults of PortSettings.
PortSettings lineOf(qint32 baud, int dataBits, Parity parity, StopBits stopBits) {
    PortSettings settings;
    settings.baudRate = baud;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    return settings;
}

} // namespace

// Qt Test finds the slots through the meta-object and runs the tests in the order declared here.
// The table is tied to its test by name alone: renaming one slot of a pair without the other
// leaves the test without its rows.
class CliOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void lineSettingsAlike_data();
    void lineSettingsAlike();
    void valueArgument_data();
    void valueArgument();
    void commandLine_data();
    void commandLine();
    void refusedCommandLine_data();
    void refusedCommandLine();
    void exchangeTime_data();
    void exchangeTime();
    void openFailure_data();
    void openFailure();
};

// Both forms can be made of 0 and 1 only, so the length decides: up to three digits are
// hexadecimal, exactly ten are binary, and other lengths are refused even when the number would
// fit.
void CliOptionsTest::valueArgument_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: refused

    QTest::newRow("one digit") << "0" << 0;
    QTest::newRow("three digits, upper case") << "3FF" << 0x3FF;
    QTest::newRow("lower case") << "2a5" << 0x2A5;
    QTest::newRow("with 0x") << "0x1A" << 0x1A;
    QTest::newRow("with 0X, mixed case") << "0XaB" << 0xAB;
    // Read as hexadecimal this is 257; read as binary it would be 5.
    QTest::newRow("three digits are hexadecimal") << "101" << 0x101;
    // The leftmost digit is bit 9 and the rightmost bit 0: 512 + 1 = 513, which is 0x201.
    QTest::newRow("ten binary digits, Voie 10 first") << "1000000001" << 0x201;
    QTest::newRow("ten ones") << "1111111111" << 0x3FF;
    // Ten outputs give ten bits, so 0x3FF (1023) is the largest value and 0x400 (1024) the first
    // one refused.
    QTest::newRow("above 3FF") << "400" << -1;
    QTest::newRow("0x above 3FF") << "0x400" << -1;
    // The number would be 1, well in range: it is the fourth digit that has it refused, since
    // leading zeros count in the length.
    QTest::newRow("four hex digits") << "0001" << -1;
    QTest::newRow("0x alone") << "0x" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("not hexadecimal") << "g" << -1;
    // Qt's own number conversions skip leading spaces and accept a sign, so a parser that handed
    // them the raw text would be more lenient than this row and the next allow.
    QTest::newRow("leading space") << " 1" << -1;
    QTest::newRow("sign") << "-1" << -1;
    QTest::newRow("nine binary digits") << "000000001" << -1;
    QTest::newRow("eleven binary digits") << "00000000001" << -1;
    QTest::newRow("ten digits, one not binary") << "0000000002" << -1;
    // Nine zeros and the carriage return make ten characters, so the length alone would let this
    // pass as binary; each character has to be looked at.
    QTest::newRow("ten digits with a carriage return inside") << "000000000\r" << -1;
    // U+0663 is an Arabic-Indic three, a digit for QChar::isDigit(). Only the ASCII digits count
    // here.
    QTest::newRow("a digit of another script") << QString(QChar(0x0663)) << -1;
}

// A refusal is folded into -1, which lies outside the 0 to 0x3FF of accepted values, so that one
// int column serves both outcomes.
void CliOptionsTest::valueArgument() {
    QFETCH(QString, text);
    QFETCH(int, value);
    const auto parsed = parseValueArgument(text);
    QCOMPARE(parsed ? int(*parsed) : -1, value);
}

// The second column is what ONDAVEL_PORT would hold, handed to the parser as an argument, so the
// environment of the machine running the test plays no part; empty means not given. The third is
// the text summary() must produce.
void CliOptionsTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environmentPort");
    QTest::addColumn<QString>("plan");

    // The middle of the expected text when no option touches it. It ends with "svg=-" on purpose:
    // rows append to it or cut its last character. A row that changes a field inside it writes the
    // whole text out.
    const QString defaults = "timeout=100 hold=0 step=1000 repeat=1 from=- to=- final=- "
                             "verbose=0 svg=-";
    QTest::newRow("send, values in both forms")
        << QStringList{"send", "-p", "/dev/pts/9", "3FF", "0000000001"} << ""
        << "send port=/dev/pts/9 line=9600 bauds 8N1 flow=0 " + defaults + " values=3FF,001 files=";
    QTest::newRow("port from the environment")
        << QStringList{"send", "1"} << "/dev/ttyFAKE0"
        << "send port=/dev/ttyFAKE0 line=9600 bauds 8N1 flow=0 " + defaults + " values=001 files=";
    // The environment counts only when the line names no port: /dev/b is ignored here, while the
    // row above uses its variable.
    QTest::newRow("--port wins over the environment")
        << QStringList{"send", "--port=/dev/a", "1"} << "/dev/b"
        << "send port=/dev/a line=9600 bauds 8N1 flow=0 " + defaults + " values=001 files=";
    QTest::newRow("session, as JSON, with a final value")
        << QStringList{"session", "-p", "/p", "--json", "--final", "0"} << ""
        << "session port=/p line=9600 bauds 8N1 flow=0 timeout=100 hold=0 step=1000 repeat=1 json "
           "from=- to=- final=000 verbose=0 svg=- values= files=";
    // Each setting is given a value other than its default, so that one stored in the wrong field,
    // or dropped, shows in the text. The last "2" is not an argument of --verbose, which is a
    // flag: it is the value to send, hence verbose=1 and values=002.
    QTest::newRow("every line setting")
        << QStringList{"send",     "-p",
                       "/p",       "--baud",
                       "1200",     "--data-bits",
                       "7",        "--parity",
                       "even",     "--stop-bits",
                       "2",        "--flow",
                       "hardware", "--answer-timeout",
                       "250",      "--hold",
                       "40",       "--verbose",
                       "2"}
        << ""
        << "send port=/p line=1200 bauds 7E2 flow=1 timeout=250 hold=40 step=1000 repeat=1 "
           "from=- to=- final=- verbose=1 svg=- values=002 files=";
    QTest::newRow("1.5 stop bits in a 5-bit word")
        << QStringList{"send", "-p", "/p", "--data-bits", "5", "--stop-bits", "1.5", "1"} << ""
        << "send port=/p line=9600 bauds 5N1.5 flow=0 " + defaults + " values=001 files=";
    QTest::newRow("a value that looks like an option, after --")
        << QStringList{"send", "-p", "/p", "--", "1"} << ""
        << "send port=/p line=9600 bauds 8N1 flow=0 " + defaults + " values=001 files=";
    // The sequence is only a name at this stage: the plan keeps the range 2 to 5 without comparing
    // it to the number of steps in the file.
    QTest::newRow("play, all options")
        << QStringList{"play",   "-p", "/p",   "--step", "250",     "--repeat", "3",
                       "--from", "2",  "--to", "5",      "--final", "000",      "seq.txt"}
        << ""
        << "play port=/p line=9600 bauds 8N1 flow=0 timeout=100 hold=0 step=250 repeat=3 from=2 "
           "to=5 final=000 verbose=0 svg=- values= files=seq.txt";
    // Options may follow the file name. The repeat count stays at 1 beside the loop mark, since
    // --loop is a field of its own.
    QTest::newRow("play in a loop")
        << QStringList{"play", "--loop", "seq.txt", "--port", "/p"} << ""
        << "play port=/p line=9600 bauds 8N1 flow=0 timeout=100 hold=0 step=1000 repeat=1 loop "
           "from=- to=- final=- verbose=0 svg=- values= files=seq.txt";
    // An exchange is three characters of ten bits: 30 bits at 9600 baud last 3.125 ms, so 4 is the
    // first whole number of milliseconds that fits.
    QTest::newRow("the shortest step at 9600 8N1")
        << QStringList{"play", "-p", "/p", "--step", "4", "s"} << ""
        << "play port=/p line=9600 bauds 8N1 flow=0 timeout=100 hold=0 step=4 repeat=1 from=- "
           "to=- final=- verbose=0 svg=- values= files=s";
    // 8E2 makes 12 bits a character (1 + 8 + 1 + 2), so 36 bits at 1200 baud last exactly 30 ms.
    // The limit is inclusive, and rounding up must not turn 30 into 31.
    QTest::newRow("a step exactly the exchange time (1200 8E2: 30 ms)")
        << QStringList{"play", "-p",          "/p", "--baud", "1200", "--parity",
                       "even", "--stop-bits", "2",  "--step", "30",   "s"}
        << ""
        << "play port=/p line=1200 bauds 8E2 flow=0 timeout=100 hold=0 step=30 repeat=1 from=- "
           "to=- final=- verbose=0 svg=- values= files=s";
    // 30 bits take about 0.26 ms at this speed, so the lower bound of 1 on --step itself becomes
    // the limit, not the line.
    QTest::newRow("1 ms at 115200 baud")
        << QStringList{"play", "-p", "/p", "--baud", "115200", "--step", "1", "s"} << ""
        << "play port=/p line=115200 bauds 8N1 flow=0 timeout=100 hold=0 step=1 repeat=1 from=- "
           "to=- final=- verbose=0 svg=- values= files=s";
    // When the port is given several times the last one wins, whichever spelling each uses:
    // attached to -p, or after --port=.
    QTest::newRow("the port attached to -p, and after --port=")
        << QStringList{"send", "-p/dev/a", "--port=/dev/b", "-p/dev/c", "1"} << ""
        << "send port=/dev/c line=9600 bauds 8N1 flow=0 timeout=100 hold=0 step=1000 repeat=1 "
           "from=- to=- final=- verbose=0 svg=- values=001 files=";
    // No port is given and none is asked for; ttyS0 is the default of PortSettings showing
    // through, as in the other rows whose command opens no port.
    QTest::newRow("check needs no port")
        << QStringList{"check", "--step", "250", "a", "b"} << ""
        << "check port=ttyS0 line=9600 bauds 8N1 flow=0 timeout=100 hold=0 step=250 repeat=1 "
           "from=- to=- final=- verbose=0 svg=- values= files=a,b";
    // chopped(1) takes the "-" off the closing "svg=-" so that the file name can stand in its
    // place; this holds only while the defaults end with that field.
    QTest::newRow("show as SVG") << QStringList{"show", "--svg", "out.svg", "s"} << ""
                                 << "show port=ttyS0 line=9600 bauds 8N1 flow=0 " +
                                        defaults.chopped(1) + "out.svg values= files=s";
    // A lone "-" is accepted as the value of --svg rather than read as an option, and "s" is still
    // left as the file.
    QTest::newRow("show as SVG and VCD")
        << QStringList{"show", "--vcd", "out.vcd", "--step", "5", "--svg", "-", "s"} << ""
        << "show port=ttyS0 line=9600 bauds 8N1 flow=0 timeout=100 hold=0 step=5 repeat=1 "
           "from=- to=- final=- verbose=0 svg=- vcd=out.vcd values= files=s";
    QTest::newRow("play recorded, with its figures")
        << QStringList{"play", "-p", "/p", "--record", "-", "--stats", "s"} << ""
        << "play port=/p line=9600 bauds 8N1 flow=0 " + defaults +
               " record=- stats values= files=s";
    QTest::newRow("ports") << QStringList{"ports"} << ""
                           << "ports port=ttyS0 line=9600 bauds 8N1 flow=0 " + defaults +
                                  " values= files=";
    QTest::newRow("help") << QStringList{"--help"} << ""
                          << "help: port=ttyS0 line=9600 bauds 8N1 flow=0 " + defaults +
                                 " values= files=";
    // Help wins over the mistake after it: the result must be a Plan, not a UsageError about
    // --bogus.
    QTest::newRow("a command's help, even after a bad option")
        << QStringList{"play", "--help", "--bogus"} << ""
        << "help:play port=ttyS0 line=9600 bauds 8N1 flow=0 " + defaults + " values= files=";
    QTest::newRow("version") << QStringList{"--version"} << ""
                             << "version port=ttyS0 line=9600 bauds 8N1 flow=0 " + defaults +
                                    " values= files=";
}

void CliOptionsTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, environmentPort);
    QFETCH(QString, plan);
    const auto parsed = parseCommandLine(arguments, environmentPort);
    // QFAIL leaves the function with the parser's own message. Without this test, std::get<Plan>
    // on a refused line would throw and the reason would be lost.
    if (const auto* error = std::get_if<UsageError>(&parsed))
        QFAIL(qPrintable(error->message));
    QCOMPARE(summary(std::get<Plan>(parsed)), plan);
}

// Messages are compared whole, so a change of wording, spacing or bound in the parser has to be
// made here too. Where an option or a value is at fault, the text quotes it as it was typed.
void CliOptionsTest::refusedCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environmentPort");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing") << QStringList{} << ""
                             << "aucune commande ; voir « ondavel-cli --help »";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << ""
                                     << "commande « frobnicate » inconnue ; voir « ondavel-cli "
                                        "--help »";
    QTest::newRow("no port anywhere")
        << QStringList{"send", "1"} << ""
        << "aucun port : donnez --port CHEMIN ou la variable ONDAVEL_PORT ; « ondavel-cli ports "
           "» liste les ports série";
    // The first value is good, so the message must single out the second: 0x4FF is 1279, above
    // 1023.
    QTest::newRow("a bad value is named")
        << QStringList{"send", "-p", "/p", "1", "4FF"} << ""
        << "valeur « 4FF » non valide : de 0 à 3FF en hexadécimal, ou dix chiffres 0 ou 1 "
           "(Voie 10 en tête)";
    QTest::newRow("a bad --final")
        << QStringList{"play", "-p", "/p", "--final", "xyz", "s"} << ""
        << "valeur « xyz » non valide : de 0 à 3FF en hexadécimal, ou dix chiffres 0 ou 1 "
           "(Voie 10 en tête)";
    // One millisecond under the accepted row: 3 is less than 3.125. The text gives the exact time
    // with a French decimal comma, then the time rounded up to the 4 ms that would be accepted.
    QTest::newRow("step under the exchange time, 9600 8N1")
        << QStringList{"play", "-p", "/p", "--step", "3", "s"} << ""
        << "--step 3 est trop court : une trame et sa réponse prennent 3,125 ms sur la ligne à "
           "9600 bauds 8N1 ; le pas doit durer au moins 4 ms";
    QTest::newRow("step under the exchange time, 1200 8E2")
        << QStringList{"play", "-p",          "/p", "--baud", "1200", "--parity",
                       "even", "--stop-bits", "2",  "--step", "29",   "s"}
        << ""
        << "--step 29 est trop court : une trame et sa réponse prennent 30,000 ms sur la ligne "
           "à 1200 bauds 8E2 ; le pas doit durer au moins 30 ms";
    QTest::newRow("--repeat with --loop")
        << QStringList{"play", "-p", "/p", "--repeat", "2", "--loop", "s"} << ""
        << "--repeat et --loop s'excluent : choisissez l'un ou l'autre";
    QTest::newRow("--record on a dry run")
        << QStringList{"play", "-p", "/p", "--dry-run", "--record", "r.vcd", "s"} << ""
        << "--dry-run et --record s'excluent : un essai à blanc n'envoie rien à relever ; "
           "« ondavel-cli show --vcd » écrit le chronogramme prévu";
    // No port is given either, yet the message must be about the two options that exclude each
    // other, not about the port.
    QTest::newRow("--stats on a dry run")
        << QStringList{"play", "--dry-run", "--stats", "s"} << ""
        << "--dry-run et --stats s'excluent : un essai à blanc n'envoie rien à relever ; "
           "« ondavel-cli show --vcd » écrit le chronogramme prévu";
    // "--record=" does have a value, an empty one, so the text asks for a file name. An option at
    // the very end of the line has no value at all and gets the other wording, as in the -p and
    // --hold rows.
    QTest::newRow("--record without its file")
        << QStringList{"play", "-p", "/p", "--record=", "s"} << ""
        << "--record demande le nom du fichier à écrire";
    QTest::newRow("--from after --to")
        << QStringList{"play", "-p", "/p", "--from", "3", "--to", "2", "s"} << ""
        << "--from 3 est après --to 2";
    QTest::newRow("two files to play")
        << QStringList{"play", "-p", "/p", "a", "b"} << ""
        << "« play » demande un seul fichier ; voir « ondavel-cli play --help »";
    // --hold exists for send, but options are checked against the command in use, and the help
    // pointed to is that of play.
    QTest::newRow("an option of another command")
        << QStringList{"play", "-p", "/p", "--hold", "5", "s"} << ""
        << "option « --hold » inconnue pour « play » ; voir « ondavel-cli play --help »";
    QTest::newRow("an option named as written: -p")
        << QStringList{"check", "-p", "/p", "s"} << ""
        << "option « -p » inconnue pour « check » ; voir « ondavel-cli check --help »";
    // The path attached to -p is cut off before the option is named, so both spellings give the
    // same message.
    QTest::newRow("an option named as written: -pPATH")
        << QStringList{"check", "-p/p", "s"} << ""
        << "option « -p » inconnue pour « check » ; voir « ondavel-cli check --help »";
    QTest::newRow("-p at the end, without its value")
        << QStringList{"send", "1", "-p"} << ""
        << "-p demande une valeur ; voir « ondavel-cli send --help »";
    QTest::newRow("an option without its value")
        << QStringList{"send", "-p", "/p", "1", "--hold"} << ""
        << "--hold demande une valeur ; voir « ondavel-cli send --help »";
    QTest::newRow("a flag given a value") << QStringList{"play", "-p", "/p", "--loop=1", "s"} << ""
                                          << "--loop ne prend pas de valeur";
    // "-5" after --baud is taken as its value in spite of the dash, then refused by the range;
    // otherwise the message would speak of a missing value or an unknown option.
    QTest::newRow("a negative number")
        << QStringList{"send", "-p", "/p", "--baud", "-5", "1"} << ""
        << "--baud « -5 » : un nombre entier de 1 à 4000000 est attendu";
    // The whole text must be a number: "100ms" is not read as 100. The upper bound shown is the
    // largest 32-bit int.
    QTest::newRow("a number with a unit")
        << QStringList{"play", "-p", "/p", "--step", "100ms", "s"} << ""
        << "--step « 100ms » : un nombre entier de 1 à 2147483647 est attendu";
    // 1024 is the largest step number accepted, so this is the first one beyond; the file is not
    // needed to refuse it.
    QTest::newRow("--from beyond any file")
        << QStringList{"play", "-p", "/p", "--from", "1025", "s"} << ""
        << "--from « 1025 » : un nombre entier de 1 à 1024 est attendu";
    QTest::newRow("data bits") << QStringList{"send", "-p", "/p", "--data-bits", "9", "1"} << ""
                               << "--data-bits « 9 » : 5, 6, 7 ou 8 est attendu";
    // The words are matched with their case: "none" is accepted, "None" is not.
    QTest::newRow("parity") << QStringList{"send", "-p", "/p", "--parity", "None", "1"} << ""
                            << "--parity « None » : none, odd, even, mark ou space est attendu";
    // This row and the next hold the two halves of one rule: 1.5 stop bits go only with 5 data
    // bits, and 5 data bits do not go with 2 stop bits.
    QTest::newRow("1.5 stop bits in an 8-bit word")
        << QStringList{"send", "-p", "/p", "--stop-bits", "1.5", "1"} << ""
        << "--stop-bits 1.5 ne va qu'avec --data-bits 5";
    QTest::newRow("2 stop bits in a 5-bit word")
        << QStringList{"send", "-p", "/p", "--data-bits", "5", "--stop-bits", "2", "1"} << ""
        << "--stop-bits 2 ne va pas avec --data-bits 5 (prenez 1.5)";
    QTest::newRow("send without a value")
        << QStringList{"send", "-p", "/p"} << ""
        << "« send » demande au moins une valeur ; voir « ondavel-cli send --help »";
    QTest::newRow("check without a file")
        << QStringList{"check"} << ""
        << "« check » demande au moins un fichier ; voir « ondavel-cli check --help »";
    // The two names are compared as values, whether given after a space or after "=", so that one
    // output would not overwrite the other.
    QTest::newRow("--svg and --vcd on one output")
        << QStringList{"show", "--svg", "out", "--vcd=out", "s"} << ""
        << "--svg et --vcd écriraient tous deux sur « out » : donnez-leur deux sorties";
    QTest::newRow("--vcd without a name") << QStringList{"show", "--vcd=", "s"} << ""
                                          << "--vcd demande le nom du fichier à écrire";
    QTest::newRow("ports takes nothing") << QStringList{"ports", "x"} << ""
                                         << "« ports » ne prend pas d'argument (« x »)";
}

// The outcome's type is checked before its message is read: a line accepted by mistake then fails
// with its arguments printed, instead of std::get throwing.
void CliOptionsTest::refusedCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, environmentPort);
    QFETCH(QString, message);
    const auto parsed = parseCommandLine(arguments, environmentPort);
    QVERIFY2(std::holds_alternative<UsageError>(parsed), qPrintable(arguments.join(u' ')));
    QCOMPARE(std::get<UsageError>(parsed).message, message);
}

void CliOptionsTest::exchangeTime_data() {
    QTest::addColumn<PortSettings>("line");
    QTest::addColumn<double>("milliseconds");

    // Three characters: the frame's two and the answer; each a start bit, its data bits, a
    // parity bit if any and its stop bits.
    QTest::newRow("9600 8N1") << lineOf(9600, 8, Parity::None, StopBits::One) << 3.125;
    // Seven data bits and a parity bit make the same ten bits as 8N1, so the time is the same;
    // leaving out the parity bit would give 2.8125 ms.
    QTest::newRow("9600 7E1") << lineOf(9600, 7, Parity::Even, StopBits::One) << 3.125;
    QTest::newRow("1200 8E2") << lineOf(1200, 8, Parity::Even, StopBits::Two) << 30.0;
    // The half bit counts: 1 + 5 + 1.5 is 7.5 bits, three times that is 22.5, and at 300 baud this
    // lasts 75 ms. A stop bit rounded to 1 or 2 would give 70 or 80.
    QTest::newRow("300 5N1.5") << lineOf(300, 5, Parity::None, StopBits::OneAndHalf) << 75.0;
    // Left as a division because the quotient, about 0.2604, has no finite decimal form.
    QTest::newRow("115200 8N1") << lineOf(115200, 8, Parity::None, StopBits::One) << 30.0 / 115.2;
}

// Doubles computed by different routes may differ in their last digits, hence a tolerance of 1e-9
// ms instead of equality; it is far below any difference a wrong bit count would make.
void CliOptionsTest::exchangeTime() {
    QFETCH(PortSettings, line);
    QFETCH(double, milliseconds);
    QVERIFY2(qAbs(exchangeMilliseconds(line) - milliseconds) < 1e-9,
             qPrintable(QString::number(exchangeMilliseconds(line))));
}

// systemError is an errno value. Among the rows of kind PortUnopened it alone selects the advice,
// from checking the name to joining a group or closing another program.
void CliOptionsTest::openFailure_data() {
    QTest::addColumn<AppError::Kind>("kind");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing")
        << AppError::Kind::PortUnopened << ENOENT
        << "le port /dev/ttyFAKE0 n'existe pas : vérifiez le nom, ou branchez l'adaptateur ; "
           "« ondavel-cli ports » liste les ports série";
    QTest::newRow("permission")
        << AppError::Kind::PortUnopened << EACCES
        << "accès refusé au port /dev/ttyFAKE0 : ajoutez votre compte au groupe dialout (sudo "
           "adduser $USER dialout), puis fermez la session et reconnectez-vous";
    // No lock file is there to name (the program holding it may take none).
    QTest::newRow("busy") << AppError::Kind::PortUnopened << EBUSY
                          << "le port /dev/ttyFAKE0 est occupé par un autre programme : fermez-le";
    QTest::newRow("nothing behind the name")
        << AppError::Kind::PortUnopened << EIO
        << "aucun port ne répond derrière /dev/ttyFAKE0 : choisissez le port où la carte est "
           "branchée ; « ondavel-cli ports » liste les ports série";
    QTest::newRow("settings refused")
        << AppError::Kind::LineSettingsRefused << EINVAL
        << "le port /dev/ttyFAKE0 refuse les réglages 9600 bauds 8N1 : essayez une autre vitesse "
           "ou un autre format (--baud, --data-bits, --parity, --stop-bits, --flow)";
}

// Only the port name is set, so the "9600 bauds 8N1" in the refused-settings message comes from
// the defaults of PortSettings. The failure is built by hand from the kind and the error number,
// and no device has to exist.
void CliOptionsTest::openFailure() {
    QFETCH(AppError::Kind, kind);
    QFETCH(int, systemError);
    QFETCH(QString, message);
    PortSettings settings;
    settings.port = QStringLiteral("/dev/ttyFAKE0");
    QCOMPARE(openFailureText(settings, AppError(kind, systemError)), message);
}

// Each row holds only options that both programs know, since the same list goes to both parsers.
// 60000 and 60001 stand on either side of the longest answer time-out.
void CliOptionsTest::lineSettingsAlike_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // empty: taken

    QTest::newRow("every setting")
        << QStringList{"--baud",   "1200",     "--data-bits",      "7",
                       "--parity", "even",     "--stop-bits",      "2",
                       "--flow",   "hardware", "--answer-timeout", "60000"}
        << "";
    QTest::newRow("baud 0") << QStringList{"--baud", "0"}
                            << "--baud « 0 » : un nombre entier de 1 à 4000000 est attendu";
    QTest::newRow("data bits 9") << QStringList{"--data-bits", "9"}
                                 << "--data-bits « 9 » : 5, 6, 7 ou 8 est attendu";
    QTest::newRow("parity in capitals")
        << QStringList{"--parity", "None"}
        << "--parity « None » : none, odd, even, mark ou space est attendu";
    QTest::newRow("answer time-out past a minute")
        << QStringList{"--answer-timeout", "60001"}
        << "--answer-timeout « 60001 » : un nombre entier de 1 à 60000 est attendu";
    QTest::newRow("1.5 stop bits in an 8-bit word")
        << QStringList{"--stop-bits", "1.5"} << "--stop-bits 1.5 ne va qu'avec --data-bits 5";
}

// The daemon and the command line take the line settings with the same limits and words.
void CliOptionsTest::lineSettingsAlike() {
    QFETCH(QStringList, options);
    QFETCH(QString, message);

    // The function given as a source answers ENOENT for whatever name it is asked to read, so no
    // file of the machine can add to the options of the row.
    const auto daemon =
        parseBridgeOptions(QStringList{"-p", "/p"} + options,
                           OptionSources{{}, {}, [](const QString&) {
                                             return std::variant<QByteArray, int>(ENOENT);
                                         }});
    // send, a port and one value complete the line, so that the option under test is the only
    // thing left to refuse; without the "1" an accepted setting would still fail for want of a
    // value.
    const auto cli =
        parseCommandLine(QStringList{"send", "-p", "/p"} + options + QStringList{"1"}, QString());
    // The two results are compared with each other, not with figures in the row; what the settings
    // should become is pinned by the "every line setting" row of commandLine_data().
    if (message.isEmpty()) {
        QVERIFY(std::holds_alternative<BridgeOptions>(daemon));
        QVERIFY(std::holds_alternative<Plan>(cli));
        const BridgeOptions& taken = std::get<BridgeOptions>(daemon);
        const Plan& plan = std::get<Plan>(cli);
        QCOMPARE(taken.line.baudRate, plan.line.baudRate);
        QCOMPARE(taken.line.dataBits, plan.line.dataBits);
        QCOMPARE(taken.line.parity, plan.line.parity);
        QCOMPARE(taken.line.stopBits, plan.line.stopBits);
        QCOMPARE(taken.line.flowControl, plan.line.flowControl);
        QCOMPARE(taken.answerTimeoutMs, plan.answerTimeoutMs);
        // Ends the accepted case here, since the checks below expect both parsers to have refused.
        return;
    }
    // Each parser has its own error type, so the types are checked first, then each text against
    // the same expected message: a limit or a wording changed on one side alone fails here.
    QVERIFY(std::holds_alternative<OptionError>(daemon));
    QVERIFY(std::holds_alternative<UsageError>(cli));
    QCOMPARE(std::get<OptionError>(daemon).message, message);
    QCOMPARE(std::get<UsageError>(cli).message, message);
}

// Runs the tests under a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code of the class, which is needed because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(CliOptionsTest)
#include "tst_cli_options.moc"
