// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The session protocol's lines without a board or a socket: the engine against a host of the
// test's own, which answers every frame at once and ends a play when the test says.
#include "session/LineBuffer.h"
#include "session/SessionEngine.h"
#include "session/SessionWords.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTest>

namespace {

// Stands in for the board and the play. The engine calls it for each frame and each play and gets
// the outcome through the callback it passed: at once for a frame, and for a play when endPlay()
// runs. The frames and paths it was given are kept for the tests to compare.
class FakeHost : public SessionHost {
public:
    FakeHost() {
        // Index 2 is channel 3, the bit 0x004, which the `on pompe` line switches by name.
        profile_.names[2] = QStringLiteral("Pompe");
        line_.port = QStringLiteral("/dev/fake");
    }

    const BoardProfile& profile() const override { return profile_; }
    const PortSettings& line() const override { return line_; }
    bool isOpen() const override { return true; }
    BoardFault lostFault(const QString& when) const override {
        return {BoardFault::Kind::PortLost, QStringLiteral("port perdu ") + when};
    }
    bool lossEndsSession() const override { return true; }
    // Empty until a first frame is sent. An `on` or `off` before that has no value to change and
    // is refused with unknownBaseText().
    std::optional<OutputValue> switchBase() override { return confirmed_; }
    QString unknownBaseText() const override { return QStringLiteral("valeur inconnue"); }
    // An empty text means that there is no refusal, here and in playRefusal().
    QString sendRefusal() const override { return {}; }
    // Answers inside the call. The value is confirmed before `done` runs, so what the engine asks
    // for from the callback is already the new value.
    void send(const BoardSession::Frame& frame, Sent done) override {
        frames << frame.value;
        BoardSession::Result result;
        result.frame = frame;
        confirmed_ = frame.value;
        done(result);
    }
    // No frame is ever left under way here, so there is nothing to wait for.
    void whenSettled(std::function<void()> then) override { then(); }
    std::optional<OutputValue> confirmed() const override { return confirmed_; }
    // Reads no file: whatever the path, the sequence is one default step and the path is recorded.
    File readSequence(const QString& path) override {
        paths << path;
        return {{StepTable::Step{}}, path, {}};
    }
    QString playRefusal() const override { return {}; }
    // Keeps the callback without playing anything. Holding it is what makes the play last, and
    // playing() true.
    void play(SequencePlay::Request, Ended done) override { ended_ = std::move(done); }
    void stopOwnPlay(const QString&, bool) override { endPlay(SequencePlay::End::Stopped); }
    void stopBoardPlay() override { endPlay(SequencePlay::End::Stopped); }

    // The callback is taken out of `ended_` before it is called, so playing() is already false
    // during the call, and a play started from inside it keeps its own callback. Without a play
    // under way nothing happens.
    void endPlay(SequencePlay::End end) {
        SequencePlay::Ending ending;
        ending.end = end;
        if (ended_)
            std::exchange(ended_, {})(ending);
    }
    bool playing() const { return bool(ended_); }

    QList<OutputValue> frames;
    QStringList paths;

private:
    BoardProfile profile_;
    PortSettings line_;
    std::optional<OutputValue> confirmed_;
    Ended ended_;
};

// Each line of `input` given as a client sends it, the play (if one starts) left going.
void feed(SessionEngine& engine, const QByteArray& input) {
    // A new buffer for each call, and finish() hands over a last line that has no end. A line
    // cannot be continued from one feed() to the next.
    LineBuffer lines;
    lines.append(input);
    lines.finish();
    // The lines are given without waiting for answers, so those that follow a `play` reach the
    // engine while the play is still going.
    while (const auto line = lines.take())
        engine.take(*line);
}

} // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void linesAreBounded_data();
    void linesAreBounded();
    void wordsAsAShellCutsThem_data();
    void wordsAsAShellCutsThem();
    void commandsAndTheirAnswers_data();
    void commandsAndTheirAnswers();
    void jsonIsAlwaysValid();
    void stopDuringAPlay();
    void goneClientEndsItsPlay();
};

void SessionTest::linesAreBounded_data() {
    QTest::addColumn<QList<QByteArray>>("pieces"); // as they come from the client
    QTest::addColumn<QList<QByteArray>>("lines");  // "!" for a line too long

    // The longest text that is still taken. The rows below stand just at this length, one byte
    // past it and far past it.
    const QByteArray bound(LineBuffer::LongestLine, 'a');
    // The pieces cut "state" in two, so the buffer has to join them. The \r goes with the line's
    // end, and "quit" comes out through finish().
    QTest::newRow("lines ended by \\n or \\r\\n, the last one without an end")
        << QList<QByteArray>{"send 1\r\nsta", "te\nquit"}
        << QList<QByteArray>{"send 1", "state", "quit"};
    // The \r\n is not counted in the length, or this line would be refused.
    QTest::newRow("at the bound: taken")
        << QList<QByteArray>{bound + "\r\n"} << QList<QByteArray>{bound};
    QTest::newRow("a byte past it: refused")
        << QList<QByteArray>{bound + "b\n", "state\n"} << QList<QByteArray>{"!", "state"};
    // 160 pieces of 65536 bytes are 10 MB with no end of line. The "\n" of the last piece ends
    // that one long line, and "state" is then read as usual.
    QTest::newRow("10 MB in pieces, then a line: one refusal, then the line")
        << (QList<QByteArray>(160, QByteArray(65536, 'x')) << "\nstate\n")
        << QList<QByteArray>{"!", "state"};
    // Here no end of line ever comes, so the refusal has to come at finish() at the latest.
    QTest::newRow("10 MB without an end")
        << QList<QByteArray>{QByteArray(10 << 20, 'x')} << QList<QByteArray>{"!"};
}

// A line past the bound is refused as one line, its bytes never kept.
void SessionTest::linesAreBounded() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, lines);
    LineBuffer buffer;
    for (const QByteArray& piece : pieces)
        buffer.append(piece);
    buffer.finish();
    QList<QByteArray> taken;
    // The mark "!" puts the refusals in the same list as the texts, so their order is compared
    // too.
    while (const auto line = buffer.take())
        taken << (line->tooLong ? QByteArray("!") : line->text);
    QCOMPARE(taken, lines);
}

void SessionTest::wordsAsAShellCutsThem_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("refusal");

    // Several blanks or a tab count as one separation.
    QTest::newRow("plain words") << "play  a.txt\t--step 20"
                                 << QStringList{"play", "a.txt", "--step", "20"} << "";
    QTest::newRow("single quotes keep all")
        << R"(play '/x/a b\.txt')" << QStringList{"play", R"(/x/a b\.txt)"} << "";
    // Between double quotes a backslash is dropped before a quote or another backslash and kept
    // before other characters such as the d: \\c\d gives \c\d.
    QTest::newRow("double quotes: \\\" and \\\\")
        << R"(play "/x/a \"b\" \\c\d")" << QStringList{"play", R"(/x/a "b" \c\d)"} << "";
    QTest::newRow("a backslash before a space")
        << R"(play /x/a\ b)" << QStringList{"play", "/x/a b"} << "";
    // Quotes do not end a word: the bare, single-quoted and double-quoted parts join into one.
    QTest::newRow("quotes inside a word")
        << R"(play /x/'a b'"c")" << QStringList{"play", "/x/a bc"} << "";
    // The empty word is kept, so a command can tell an empty argument from a missing one.
    QTest::newRow("an empty word") << "play ''" << QStringList{"play", ""} << "";
    // A refused line gives no words at all, not the ones cut before the open quote.
    QTest::newRow("a quote left open")
        << R"(play "a b)" << QStringList{} << "guillemet \" non fermé";
}

void SessionTest::wordsAsAShellCutsThem() {
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QFETCH(QString, refusal);
    const SessionWords split = splitSessionLine(line);
    QCOMPARE(split.words, words);
    QCOMPARE(split.refusal, refusal);
}

void SessionTest::commandsAndTheirAnswers_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QList<OutputValue>>("frames");

    // Four lines but two answers: the note and the blank line are passed over in silence. The
    // value 0x2a comes back as three hexadecimal digits.
    QTest::newRow("send, state, notes and blank lines")
        << QByteArray("send 0x2a\n# a note\n\nstate\n") << QList<QByteArray>{"ok 02A", "ok 02A"}
        << QList<OutputValue>{0x2a};
    // Each switch starts from the value confirmed before it: 001, then bit 0x002 gives 003,
    // Pompe's bit 0x004 gives 007, and taking 0x001 away gives 006. The name matches whatever its
    // case.
    QTest::newRow("on and off by number and by the profile's name")
        << QByteArray("send 1\non 2\non pompe\noff 1\n")
        << QList<QByteArray>{"ok 001", "ok 003", "ok 007", "ok 006"}
        << QList<OutputValue>{0x001, 0x003, 0x007, 0x006};
    QTest::newRow("on before any value is known")
        << QByteArray("on 2\n") << QList<QByteArray>{"erreur 2 valeur inconnue"}
        << QList<OutputValue>{};
    // The first line makes a value known, so the two refusals can be due to nothing but the
    // channel.
    QTest::newRow("a channel that is none")
        << QByteArray("send 0\non 11\noff Moteur\n")
        << QList<QByteArray>{"ok 000",
                             "erreur 2 on 11 : voie inconnue (un numéro de 1 à 10 ou le nom "
                             "d'une voie du profil)",
                             "erreur 2 off Moteur : voie inconnue (un numéro de 1 à 10 ou le nom "
                             "d'une voie du profil)"}
        << QList<OutputValue>{0};
    // The count of words is checked before anything is sent: the list of frames is empty.
    QTest::newRow("words that do not fit the verb")
        << QByteArray("send 1 2\non\nstop now\njson 1\n")
        << QList<QByteArray>{"erreur 2 « send » demande une valeur, et une seule",
                             "erreur 2 « on » demande une voie, et une seule",
                             "erreur 2 « stop » ne prend rien", "erreur 2 « json » ne prend rien"}
        << QList<OutputValue>{};
    // The blank ends the verb, so the quoted command stops at \x07. Each control byte is answered
    // as the four visible characters of its escape, which a terminal shows without obeying it.
    QTest::newRow("control characters are never echoed raw")
        << QByteArray("\x1b]0;pwned\x07 1\nsend \x1b[2J\n")
        << QList<QByteArray>{"erreur 2 commande « \\x1b]0;pwned\\x07 » inconnue : send, on, "
                             "off, wait, state, play, stop, json, plain ou quit",
                             "erreur 2 valeur « \\x1b[2J » non valide : de 0 à 3FF en "
                             "hexadécimal, ou dix chiffres 0 ou 1 (Voie 10 en tête)"}
        << QList<OutputValue>{};
    // The byte 0xE9 opens a longer UTF-8 sequence that the end of the line cuts short, so it is
    // not valid text.
    QTest::newRow("bytes that are not UTF-8 come back as \\xNN")
        << QByteArray("caf\xe9\n")
        << QList<QByteArray>{"erreur 2 commande « caf\\xe9 » inconnue : send, on, off, wait, "
                             "state, play, stop, json, plain ou quit"}
        << QList<OutputValue>{};
    // "send " and 5000 digits make 5005 bytes, past the bound of 4096. The refusal costs that line
    // alone and the next one is carried out.
    QTest::newRow("a line too long, then the session goes on")
        << QByteArray("send " + QByteArray(5000, '1') + "\nsend 1\n")
        << QList<QByteArray>{"erreur 2 ligne trop longue (plus de 4096 octets)", "ok 001"}
        << QList<OutputValue>{1};
    // The change of form applies to the answer of the command that asks for it: `json` is answered
    // in JSON and `plain` in plain text.
    QTest::newRow("json and back to plain")
        << QByteArray("json\nsend 1\nstate\nplain\nsend 2\n")
        << QList<QByteArray>{R"({"ok": true})", R"({"ok": true, "value": "001"})",
                             R"({"ok": true, "value": "001"})", "ok", "ok 002"}
        << QList<OutputValue>{1, 2};
    QTest::newRow("a quote left open")
        << QByteArray("play 'a b\n") << QList<QByteArray>{"erreur 2 guillemet ' non fermé"}
        << QList<OutputValue>{};
    // The engine is still given "send 1" after `quit`, but neither answers it nor sends a frame.
    QTest::newRow("quit: nothing after it runs")
        << QByteArray("quit\nsend 1\n") << QList<QByteArray>{"ok"} << QList<OutputValue>{};
}

void SessionTest::commandsAndTheirAnswers() {
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QList<OutputValue>, frames);
    FakeHost host;
    // The engine works with this host, which is declared first and so outlives it.
    SessionEngine engine(host);
    QList<QByteArray> answers;
    // Connected before feed(), because the answers come while the lines are being fed and earlier
    // ones would be lost.
    connect(&engine, &SessionEngine::replied, this,
            [&](const QByteArray& line) { answers << line; });
    feed(engine, input);
    QCOMPARE(answers, replies);
    QCOMPARE(host.frames, frames);
}

// Whatever bytes a client sends, each JSON answer parses, as UTF-8, to one object.
void SessionTest::jsonIsAlwaysValid() {
    FakeHost host;
    // The second argument starts the session in JSON, without a `json` line.
    SessionEngine engine(host, true);
    QList<QByteArray> answers;
    connect(&engine, &SessionEngine::replied, this,
            [&](const QByteArray& line) { answers << line; });
    // Three lines of hard bytes: invalid bytes followed by a quote, a backslash and a control
    // character; a surrogate encoded as if it were UTF-8; and a lead byte with nothing after it.
    feed(engine, QByteArray("send \xff\xfe\x80\"\\\x01\nsend \xed\xa0\x80\nbad\xc3\n"));
    QCOMPARE(answers.size(), 3);
    for (const QByteArray& answer : answers) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), answer);
        // Decoding replaces invalid bytes, so the text encoded again would differ from an answer
        // that was not UTF-8.
        QVERIFY2(QString::fromUtf8(answer).toUtf8() == answer, answer);
        // A missing "code" would read as 0, so this also proves that the key is there.
        QCOMPARE(document[QStringLiteral("code")].toInt(), 2);
    }
}

// `stop` is taken at once during a play: the play's own answer first, then its own.
void SessionTest::stopDuringAPlay() {
    FakeHost host;
    SessionEngine engine(host);
    QList<QByteArray> answers;
    connect(&engine, &SessionEngine::replied, this,
            [&](const QByteArray& line) { answers << line; });
    feed(engine, "play \"/x/a b.txt\" --step 20\n");
    QVERIFY(host.playing());
    // The quotes are gone and the space is kept: the path reached the host as one word.
    QCOMPARE(host.paths, QStringList{"/x/a b.txt"});
    // The line after `stop` waited for the play's end.
    feed(engine, "stop\nsend 1\n");
    QCOMPARE(answers,
             (QList<QByteArray>{"erreur 2 séquence arrêtée avant sa fin", "ok", "ok 001"}));
    // The engine takes a new play after a stopped one. Ended as completed, it is answered "ok" and
    // not with the error.
    feed(engine, "play /x/b.txt\n");
    host.endPlay(SequencePlay::End::Completed);
    QCOMPARE(answers.last(), QByteArray("ok"));
}

// A client gone during its play: the play stops, nothing is answered, the lines after it never
// run.
void SessionTest::goneClientEndsItsPlay() {
    FakeHost host;
    SessionEngine engine(host);
    QList<QByteArray> answers;
    connect(&engine, &SessionEngine::replied, this,
            [&](const QByteArray& line) { answers << line; });
    // The play is left going, so "send 1" is still waiting when the client goes.
    feed(engine, "play /x/a.txt\nsend 1\n");
    QVERIFY(engine.isBusy());
    // drop() gives back the verb of the command it broke off.
    QCOMPARE(engine.drop(), QStringLiteral("play"));
    QVERIFY(!host.playing());
    QVERIFY(!engine.isBusy());
    // Stopping the play ran its callback inside drop(), and even so no answer went out.
    QVERIFY(answers.isEmpty());
    QVERIFY(host.frames.isEmpty());
}

// The engine, the buffer and the host use no widgets, so a core application is enough and no
// display is needed.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
