// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The daemon's rules without a broker: command payloads, options and config file, the board's
// default name, the back-off.
#include "TestFiles.h"
#include "mqtt/BridgeOptions.h"
#include "mqtt/CommandPayload.h"
#include "mqtt/MqttClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace BoardCommand;

// Each group of tests calls one function of the daemon directly. parse() and parseBridgeOptions()
// return either a result or an error as a variant; written() and summary() flatten a result into
// one line of text, so a single "expected" column covers many fields. Error tables hold a piece of
// the message instead.
class MqttCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void commands_data();
    void commands();
    void refusals_data();
    void refusals();
    void playFields();
    void options_data();
    void options();
    void optionErrors_data();
    void optionErrors();
    void boardId_data();
    void boardId();
    void backOff();

private:
    // The 4 is the shortest step in milliseconds: the tables accept a step of 4 and refuse 3. The
    // records' folder is never created here, so accepting a record name must not depend on its
    // existence. folder_ is empty until initTestCase() has run.
    Context context() const { return {folder_, 4, dir_.filePath(QStringLiteral("records"))}; }

    // Removed with everything in it when the test object goes, links included.
    QTemporaryDir dir_;
    QString folder_;
};

// Builds the sequences' folder "seq" with a plain file, a subfolder and three links. "alias.txt"
// stays inside, "out.txt" leads to a file beside the folder, and "up" leads to the folder above.
void MqttCommandsTest::initTestCase() {
    folder_ = dir_.filePath(QStringLiteral("seq"));
    QVERIFY(QDir().mkpath(folder_ + QStringLiteral("/sub")));
    writeFile(folder_ + QStringLiteral("/a.txt"), "0000000001\r\n");
    // Same content as a.txt, so its place alone can be the reason for refusing it.
    writeFile(dir_.filePath(QStringLiteral("secret.txt")), "0000000001\r\n");
    QVERIFY(QFile::link(dir_.filePath(QStringLiteral("secret.txt")),
                        folder_ + QStringLiteral("/out.txt")));
    QVERIFY(
        QFile::link(folder_ + QStringLiteral("/a.txt"), folder_ + QStringLiteral("/alias.txt")));
    QVERIFY(QFile::link(dir_.path(), folder_ + QStringLiteral("/up")));
}

// The expected text is the one built by written(), where values appear as three capital hex digits
// whatever the form of the payload.
void MqttCommandsTest::commands_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("expected"); // the command, written out

    QTest::newRow("on") << "voie/1/set" << QByteArray("ON") << "voie 1 on";
    // Case and surrounding white space are ignored, including the line end many command-line
    // clients add.
    QTest::newRow("off, lower case, spaces")
        << "voie/10/set" << QByteArray(" off\n") << "voie 10 off";
    QTest::newRow("toggle") << "voie/7/set" << QByteArray("TOGGLE") << "voie 7 toggle";
    // Three hex digits at most or ten binary digits: "1a" gives 01A and "0000000011" gives 003.
    // Nine digits are neither, as the refusals show.
    QTest::newRow("hex") << "value/set" << QByteArray("1a") << "value 01A";
    QTest::newRow("binary") << "value/set" << QByteArray("0000000011") << "value 003";
    // Without "step" and "repeat", one line lasts 1000 ms and the file is played once.
    QTest::newRow("play, defaults")
        << "sequence/play" << QByteArray(R"({"file":"a.txt"})") << "play a.txt 1000 ms x1";
    // The link's target lies inside the folder, so the name is accepted, and the command keeps the
    // name as sent. A step of 4 is the lowest allowed by context().
    QTest::newRow("play through a link inside")
        << "sequence/play" << QByteArray(R"({"file":"alias.txt","step":4,"loop":true})")
        << "play alias.txt 4 ms loop";
    QTest::newRow("play recorded")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","record":"run 1.vcd"})")
        << "play a.txt 1000 ms x1 record run 1.vcd";
    QTest::newRow("stop") << "sequence/stop" << QByteArray() << "stop";
    QTest::newRow("stop one file")
        << "sequence/stop" << QByteArray(R"({"file":"a.txt"})") << "stop a.txt";
}

namespace {

// Tries the kinds of command in turn. A kind added to Command without a branch here would reach
// std::get<Stop>, which throws. The final value and the resolved path of a Play are not written
// out; playFields() checks those.
QString written(const Command& command) {
    if (const auto* c = std::get_if<SetChannel>(&command))
        return QStringLiteral("voie %1 %2")
            .arg(c->channel)
            .arg(c->action == Switch::On    ? "on"
                 : c->action == Switch::Off ? "off"
                                            : "toggle");
    if (const auto* v = std::get_if<SetValue>(&command))
        return QStringLiteral("value ") + outputValueText(v->value);
    // With "loop" set the repeat count is left out of the text, so a row cannot check both.
    if (const auto* p = std::get_if<Play>(&command))
        return QStringLiteral("play %1 %2 ms %3")
                   .arg(p->name)
                   .arg(p->stepMs)
                   .arg(p->loop ? QStringLiteral("loop") : QStringLiteral("x%1").arg(p->repeat)) +
               (p->record.isEmpty() ? QString() : QStringLiteral(" record ") + p->record);
    // Trimming removes the space left when no file is named, giving plain "stop".
    return (QStringLiteral("stop ") + std::get<Stop>(command).name).trimmed();
}

} // namespace

void MqttCommandsTest::commands() {
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QString, expected);
    const auto parsed = parse(topic, payload, context());
    // Null when the payload was accepted, which is why the message below is chosen by a condition:
    // the pointer may be read only on failure. Showing the refusal's text makes a failing row
    // explain itself.
    const auto* refusal = std::get_if<Refusal>(&parsed);
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->text) : "");
    QCOMPARE(written(std::get<Command>(parsed)), expected);
}

// "text" need only occur somewhere in the message, so rows can keep to the part that identifies
// the reason.
void MqttCommandsTest::refusals_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("text");

    QTest::newRow("channel 0") << "voie/0/set" << QByteArray("ON")
                               << "sujet « voie/0/set » inconnu";
    // Channel numbers are taken in one spelling, without a leading zero, so a channel has a single
    // command topic.
    QTest::newRow("channel 01") << "voie/01/set" << QByteArray("ON") << "inconnu";
    QTest::newRow("state topic") << "voie/1/state" << QByteArray("ON") << "inconnu";
    QTest::newRow("channel word") << "voie/1/set" << QByteArray("1") << "ON, OFF ou TOGGLE";
    // 400 is well-formed hex but one above 3FF, the highest value of ten outputs.
    QTest::newRow("value 400") << "value/set" << QByteArray("400") << "valeur « 400 » non valide";
    QTest::newRow("value nine digits") << "value/set" << QByteArray("000000001") << "non valide";
    // One byte over the limit. The message speaks of the size, so the length is judged before the
    // digits.
    QTest::newRow("too long") << "value/set" << QByteArray(MaxPayload + 1, '0') << "octets refusé";
    QTest::newRow("not an object") << "sequence/play" << QByteArray("[1]") << "JSON non valide";
    QTest::newRow("no file") << "sequence/play" << QByteArray(R"({"step":10})")
                             << "« file » manque";
    QTest::newRow("unknown field") << "sequence/play" << QByteArray(R"({"file":"a.txt","speed":2})")
                                   << "champ « speed » inconnu";
    // The offending value is quoted as JSON, so 12 appears without quotation marks while the text
    // "10" further down keeps its own.
    QTest::newRow("file as a number") << "sequence/play" << QByteArray(R"({"file":12})")
                                      << "« file » doit être un texte, pas « 12 »";
    QTest::newRow("file empty") << "sequence/play" << QByteArray(R"({"file":""})")
                                << "« file » est vide";
    QTest::newRow("final as a number")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","final":0})")
        << "« final » doit être un texte, pas « 0 »";
    // The value is shown as sent, even when it holds the name of a field.
    QTest::newRow("final as an object")
        << "sequence/play" << QByteArray(R"({"final":{"file":1},"file":"a.txt"})")
        << R"(« final » doit être un texte, pas « {"file":1} »)";
    // An ordinary JSON object keeps one value per name, so a repeated field would vanish silently;
    // it has to be noticed before that.
    QTest::newRow("file twice") << "sequence/play"
                                << QByteArray(R"({"file":"a.txt","step":10,"file":"b.txt"})")
                                << "champ « file » donné deux fois";
    QTest::newRow("file twice, once escaped")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","\u0066ile":"b.txt"})")
        << "champ « file » donné deux fois";
    QTest::newRow("stop, file twice")
        << "sequence/stop" << QByteArray(R"({"file":"a.txt","file":"b.txt"})")
        << "champ « file » donné deux fois";
    QTest::newRow("step as text") << "sequence/play"
                                  << QByteArray(R"({"file":"a.txt","step":"10"})")
                                  << R"(« step » doit être un nombre entier, pas « "10" »)";
    QTest::newRow("step fraction")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","step":10.5})") << "un nombre entier";
    // One below the minimum of 4 given by context().
    QTest::newRow("step too short")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","step":3})") << "au moins 4 ms";
    QTest::newRow("repeat 0") << "sequence/play" << QByteArray(R"({"file":"a.txt","repeat":0})")
                              << "« repeat » « 0 » : un nombre entier de 1";
    // Beyond any integer type: refused, not converted.
    QTest::newRow("repeat 3e51")
        << "sequence/play"
        << QByteArray(
               R"({"file":"a.txt","repeat":3333333333333333333333333333333333333333333333333333})")
        << "un nombre entier de 1";
    QTest::newRow("loop as text") << "sequence/play"
                                  << QByteArray(R"({"file":"a.txt","loop":"yes"})")
                                  << R"(« loop » « "yes" » : true ou false)";
    // The name ".." holds no slash, so a search for separators alone would let it through.
    QTest::newRow("parent") << "sequence/play" << QByteArray(R"({"file":".."})") << "seul le nom";
    QTest::newRow("path up") << "sequence/play" << QByteArray(R"({"file":"../secret.txt"})")
                             << "seul le nom";
    // The path does lead to an existing file through the link "up", but the slash is enough to
    // refuse it: the message is about the name, not about where it ends.
    QTest::newRow("through a linked folder")
        << "sequence/play" << QByteArray(R"({"file":"up/secret.txt"})") << "seul le nom";
    // Here the name itself is plain, so the refusal has to come from following the link and
    // finding its target outside the folder.
    QTest::newRow("link out") << "sequence/play" << QByteArray(R"({"file":"out.txt"})")
                              << "hors du dossier";
    QTest::newRow("folder") << "sequence/play" << QByteArray(R"({"file":"sub"})")
                            << "pas un fichier ordinaire";
    // "up" is both outside and a folder. The message names the first, so the place is checked
    // before the kind of file; "sub", which is inside, gets the other message.
    QTest::newRow("link to a folder out")
        << "sequence/play" << QByteArray(R"({"file":"up"})") << "hors du dossier";
    QTest::newRow("missing") << "sequence/play" << QByteArray(R"({"file":"b.txt"})")
                             << "fichier « b.txt » inconnu";
    // The record name obeys the same rule as "file", but the message names the records' folder, so
    // the sender can tell which field was refused.
    QTest::newRow("record up")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","record":"../x.vcd"})")
        << "« ../x.vcd » refusé : seul le nom d'un fichier du dossier des relevés est accepté";
    QTest::newRow("record elsewhere")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","record":"/tmp/x.vcd"})")
        << "seul le nom d'un fichier du dossier des relevés";
    QTest::newRow("record the folder's parent")
        << "sequence/play" << QByteArray(R"({"file":"a.txt","record":".."})")
        << "seul le nom d'un fichier du dossier des relevés";
    // An empty record is an error and not a way of saying "no recording"; for that the field is
    // left out.
    QTest::newRow("record empty") << "sequence/play"
                                  << QByteArray(R"({"file":"a.txt","record":""})")
                                  << "« record » : le nom d'un fichier du dossier des relevés";
    QTest::newRow("stop, bad JSON") << "sequence/stop" << QByteArray("now") << "JSON non valide";
}

void MqttCommandsTest::refusals() {
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QString, text);
    const auto parsed = parse(topic, payload, context());
    const auto* refusal = std::get_if<Refusal>(&parsed);
    // Stops the row here when the command was accepted, as the pointer is then null and the next
    // line reads through it.
    QVERIFY(refusal);
    QVERIFY2(refusal->text.contains(text), qPrintable(refusal->text));
}

// Covers what written() leaves out. std::get throws if the payload is refused, which also fails
// the test.
void MqttCommandsTest::playFields() {
    const auto parsed =
        parse(QStringLiteral("sequence/play"),
              R"({"file":"alias.txt","step":25,"repeat":3,"final":"0x200"})", context());
    const auto& play = std::get<Play>(std::get<Command>(parsed));
    // The link is resolved: the path to open is that of a.txt although "alias.txt" was sent. The
    // expected path is made canonical too, since the temporary folder may itself lie behind a
    // link.
    QCOMPARE(play.filePath, QFileInfo(folder_ + QStringLiteral("/a.txt")).canonicalFilePath());
    QCOMPARE(play.repeat, 3);
    // The final value is sent as text and may carry the 0x prefix.
    QCOMPARE(play.finalValue, std::optional<OutputValue>(0x200));
    // Without a records' folder nothing is recorded.
    const auto unrecorded =
        parse(QStringLiteral("sequence/play"), R"({"file":"a.txt","record":"run.vcd"})",
              Context{folder_, 4, {}});
    QCOMPARE(std::get<Refusal>(unrecorded).text,
             QStringLiteral("relevé « run.vcd » refusé : aucun dossier de relevés (--records)"));
    // Without a folder nothing may be played.
    QVERIFY(std::holds_alternative<Refusal>(
        parse(QStringLiteral("sequence/play"), R"({"file":"a.txt"})", Context{})));
}

namespace {

// Replaces the environment and the file system for parseBridgeOptions(). The reader returns the
// content or an errno value, ENOENT for a name not in the map. It holds its own copy of the map,
// so it stays usable after this function returns.
OptionSources sourcesWith(const QMap<QString, QByteArray>& files, const QString& port = {},
                          const QString& password = {}) {
    return {port, password, [files](const QString& path) -> std::variant<QByteArray, int> {
                if (!files.contains(path))
                    return ENOENT;
                return files.value(path);
            }};
}

// Writes every option of interest on one line. The records' folder, "no-mqtt" and a group other
// than dialout are added only when they differ from the default, so the other rows need not
// mention them. The texts from %5 on are filled in by a single arg() call, so a "%" inside one of
// them is not taken for a placeholder.
QString summary(const BridgeOptions& o) {
    return QStringLiteral("%1 %2 %3:%4 id=%5 prefix=%6 disc=%7 user=%8 pass=%9 seq=%10 final=%11")
               .arg(o.line.port)
               .arg(o.line.baudRate)
               .arg(o.brokerHost)
               .arg(o.brokerPort)
               .arg(o.id, o.topicPrefix, o.discovery ? o.discoveryPrefix : QStringLiteral("-"),
                    o.username, o.password, o.sequencesDir,
                    o.finalValue ? outputValueText(*o.finalValue) : QStringLiteral("-")) +
           (o.recordsDir.isEmpty() ? QString() : QStringLiteral(" records=") + o.recordsDir) +
           (o.mqtt ? QString() : QStringLiteral(" no-mqtt")) +
           (o.socketGroup == u"dialout" ? QString() : QStringLiteral(" group=") + o.socketGroup);
}

// The keys are the exact paths the parser asks for. board.conf mixes the accepted forms: a
// comment, an empty line, "key = value", "key value" and a flag alone. The password file ends with
// a line break that must not become part of the password. The last two are faulty on purpose, for
// optionErrors().
const QMap<QString, QByteArray> Files = {
    {"board.conf", "# a board\nport = /dev/ondavel-usb0\nbroker = mqtt.local:8883\n"
                   "username ondavel\npassword-file = pw\n\nno-discovery\nid = salle-2\n"},
    {"pw", "s3cret\n"},
    {"records.conf", "port = /dev/ondavel-usb1\nrecords = /srv/releves\n"},
    {"door.conf", "port = /dev/ondavel-usb2\nno-mqtt\nsocket-group = plugdev\n"},
    {"bad.conf", "broker\n"},
    {"pass.conf", "password = x\n"},
};

} // namespace

void MqttCommandsTest::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environmentPort");
    QTest::addColumn<QString>("environmentPassword");
    QTest::addColumn<QString>("expected");

    // Only the port is given, so this row fixes every default, among them 9600 baud and broker
    // port 1883. An empty id is left for later; it is not an error.
    QTest::newRow("defaults") << QStringList{"-p", "/dev/pts/3"} << ""
                              << ""
                              << "/dev/pts/3 9600 localhost:1883 id= prefix=ondavel "
                                 "disc=homeassistant user= pass= seq= final=-";
    // The environment supplies the port because -p is absent. The final value may be typed in
    // small letters and is written back as 3FF.
    QTest::newRow("port from the environment, broker without port")
        << QStringList{"--broker", "10.0.0.2", "--topic-prefix", "maison/labo", "--final", "3ff"}
        << "/dev/ondavel-acm0"
        << ""
        << "/dev/ondavel-acm0 9600 10.0.0.2:1883 id= prefix=maison/labo disc=homeassistant user= "
           "pass= seq= final=3FF";
    // "labo" replaces the file's "salle-2" and 19200 the default speed, while the other settings
    // of the file remain. The password file named there also wins over the password from the
    // environment.
    QTest::newRow("config file, the command line wins")
        << QStringList{"--config", "board.conf", "--id=labo", "--baud", "19200"} << ""
        << "env"
        << "/dev/ondavel-usb0 19200 mqtt.local:8883 id=labo prefix=ondavel disc=- user=ondavel "
           "pass=s3cret seq= final=-";
    QTest::newRow("records' folder from the settings file, then the command line")
        << QStringList{"--config", "records.conf"} << ""
        << ""
        << "/dev/ondavel-usb1 9600 localhost:1883 id= prefix=ondavel disc=homeassistant user= "
           "pass= seq= final=- records=/srv/releves";
    QTest::newRow("the local door alone, another group, from the settings file")
        << QStringList{"--config", "door.conf"} << ""
        << ""
        << "/dev/ondavel-usb2 9600 localhost:1883 id= prefix=ondavel disc=homeassistant user= "
           "pass= seq= final=- no-mqtt group=plugdev";
    // An IPv6 address needs its brackets to set it apart from the port; they are gone from the
    // stored host, so "::1:1884" reads as host ::1 and port 1884. The space inside the password is
    // kept.
    QTest::newRow("password from the environment")
        << QStringList{"-p", "x", "--username", "u", "--broker", "[::1]:1884"} << ""
        << "pw env"
        << "x 9600 ::1:1884 id= prefix=ondavel disc=homeassistant user=u pass=pw env seq= "
           "final=-";
}

void MqttCommandsTest::options() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, environmentPort);
    QFETCH(QString, environmentPassword);
    QFETCH(QString, expected);
    // The same files are offered to each row, but one is read only if an option or a setting names
    // it.
    const auto parsed =
        parseBridgeOptions(arguments, sourcesWith(Files, environmentPort, environmentPassword));
    const auto* error = std::get_if<OptionError>(&parsed);
    QVERIFY2(!error, error ? qPrintable(error->message) : "");
    QCOMPARE(summary(std::get<BridgeOptions>(parsed)), expected);
}

// Rows not about the port still pass "-p x", so that a missing port cannot be the error reported.
void MqttCommandsTest::optionErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    QTest::newRow("no port") << QStringList{} << "aucun port";
    // Refused whatever its value, since the arguments of a process can be seen in the process
    // list, as the message says.
    QTest::newRow("password as an argument")
        << QStringList{"-p", "x", "--password", "s"} << "liste des processus";
    // The message gives file and line, counted from 1, because the fault lies in the file and not
    // in the arguments.
    QTest::newRow("password in the config")
        << QStringList{"--config", "pass.conf", "-p", "x"} << "pass.conf:1";
    QTest::newRow("password without user")
        << QStringList{"-p", "x", "--password-file", "pw"} << "sans --username";
    // "nope" is not in the map, so the reader returns ENOENT and the error must be passed on, not
    // taken for an empty password.
    QTest::newRow("unreadable password file")
        << QStringList{"-p", "x", "--username", "u", "--password-file", "nope"} << "ne se lit pas";
    QTest::newRow("config key without value") << QStringList{"--config", "bad.conf", "-p", "x"}
                                              << "bad.conf:1 : « broker » demande une valeur";
    QTest::newRow("missing config") << QStringList{"--config", "none.conf"} << "ne se lit pas";
    // Zero is a number but no usable port, so the message gives the range; the empty port after
    // "h:" is a matter of form and gets the syntax instead.
    QTest::newRow("broker port") << QStringList{"-p", "x", "--broker", "h:0"} << "de 1 à 65535";
    QTest::newRow("broker empty port") << QStringList{"-p", "x", "--broker", "h:"} << "HÔTE[:PORT]";
    // The id becomes one level of the MQTT topics, where "+" is a wildcard and "/" separates
    // levels; either would change which topics are meant.
    QTest::newRow("id with a wildcard") << QStringList{"-p", "x", "--id", "a+b"} << "--id « a+b »";
    QTest::newRow("id with a slash") << QStringList{"-p", "x", "--id", "a/b"} << "--id « a/b »";
    // A prefix may have several levels, as "maison/labo" above, but none of them may be empty.
    QTest::newRow("prefix with an empty level")
        << QStringList{"-p", "x", "--topic-prefix", "a//b"} << "--topic-prefix";
    QTest::newRow("bad final") << QStringList{"-p", "x", "--final", "400"} << "non valide";
    QTest::newRow("flag with a value") << QStringList{"-p", "x", "--verbose=1"} << "ne prend pas";
    QTest::newRow("stray operand") << QStringList{"-p", "x", "play"} << "inattendu";
    QTest::newRow("unknown option") << QStringList{"-p", "x", "--hold", "3"} << "inconnue";
}

void MqttCommandsTest::optionErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    const auto parsed = parseBridgeOptions(arguments, sourcesWith(Files));
    // No environment port or password is passed here, so what a row does not give is truly absent.
    const auto* error = std::get_if<OptionError>(&parsed);
    QVERIFY(error);
    QVERIFY2(error->message.contains(text), qPrintable(error->message));
}

// A by-id name is preferred because it follows the adapter, while a device name can change with
// the order of plugging in.
void MqttCommandsTest::boardId_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");
    QTest::newRow("by-id path") << "/dev/serial/by-id/usb-FTDI_A50-if00-port0"
                                << "usb-FTDI_A50-if00-port0";
    // The device is matched the other way round: the by-id name whose link leads to it is looked
    // up and used.
    QTest::newRow("device with a by-id name") << "/dev/ondavel-usb0"
                                              << "usb-FTDI_A50-if00-port0";
    QTest::newRow("device without one") << "/dev/ondavel-line1"
                                        << "ondavel-line1";
    // The leading "/dev/" is dropped and the remaining slash becomes "-", so the id stays a single
    // topic level.
    QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                     << "pts-3";
    // Outside /dev the whole path is kept, first slash included, and the space and "#" become "_";
    // "#" is a wildcard in MQTT.
    QTest::newRow("odd characters") << "/tmp/my board#1"
                                    << "-tmp-my_board_1";
}

void MqttCommandsTest::boardId() {
    QFETCH(QString, port);
    QFETCH(QString, expected);
    // Stands for following links on the disk: the by-id path leads to usb0 and any other path to
    // itself. The test thus needs no device.
    const auto resolve = [](const QString& path) {
        return path == u"/dev/serial/by-id/usb-FTDI_A50-if00-port0"
                   ? QStringLiteral("/dev/ondavel-usb0")
                   : path;
    };
    QCOMPARE(defaultBoardId(port, {QStringLiteral("usb-FTDI_A50-if00-port0")}, resolve), expected);
}

void MqttCommandsTest::backOff() {
    using std::chrono::milliseconds;
    QList<qint64> waits;
    // Collects eight waits, each computed from the one before, so the check covers the doubling as
    // well as the ceiling: 16 s would give 32 s but is held at 30 s, and 30 s stays 30 s.
    for (auto delay = MqttClient::FirstRetry; waits.size() < 8;
         delay = MqttClient::nextRetry(delay))
        waits << delay.count() / 1000;
    QCOMPARE(waits, (QList<qint64>{1, 2, 4, 8, 16, 30, 30, 30}));
}

// Nothing here uses windows, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(MqttCommandsTest)
#include "tst_mqtt_commands.moc"
