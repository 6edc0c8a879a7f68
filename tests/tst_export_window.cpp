// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's files for the tools of the bench: "Exporter…" (Ctrl+E) writes the table as a
// timeline or as the lanes picture, and "Relevé de la dernière lecture" shows the last
// continuous play and writes it as a timeline; both read by the readers of the field.
#include "BoxCatcher.h"
#include "FileDialogs.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "StepValues.h"
#include "TestFiles.h"
#include "VcdReaders.h"
#include "VirtualBoard.h"
#include "core/BoardProfileInUse.h"
#include "core/LaneSvg.h"
#include "core/PlaybackRunner.h"
#include "core/Sequencer.h"
#include "core/VcdWriter.h"
#include "link/BoardLink.h"
#include "link/PortList.h"
#include "link/SimulatedBoard.h"
#include "ui/SequenceDocument.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

// What a sequence planned at k × step holds, as the readers give it back.
WireTimeline plannedTimeline(const QList<int>& values, qint64 stepUs) {
    WireTimeline timeline;
    for (int channel = 1; channel <= 10; ++channel)
        timeline.wires << QStringLiteral("Voie_%1").arg(channel);
    for (int channel = 0; channel < 10; ++channel)
        timeline.initial << ((values.front() >> channel) & 1);
    for (int k = 1; k < values.size(); ++k)
        for (int channel = 0; channel < 10; ++channel)
            if (((values[k] ^ values[k - 1]) >> channel) & 1)
                timeline.edges.append(
                    {k * stepUs, timeline.wires[channel], (values[k] >> channel) & 1});
    timeline.end = values.size() * stepUs;
    return timeline;
}

QByteArray withoutDate(QByteArray vcd) {
    return vcd.mid(vcd.indexOf('\n') + 1);
}

} // namespace

class ExportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup();

    void exportWritesTheChosenKind_data();
    void exportWritesTheChosenKind();
    void exportNeverOverTheOpenSequence();
    void recordOfTheLastPlay_data();
    void recordOfTheLastPlay();
    void recordOfAPlayHaltedByAFault();
    void recordOfAPlayUnderADeadTime();

private:
    std::unique_ptr<FormUnderTest> form_;
};

void ExportWindowTest::init() {
    form_ = std::make_unique<FormUnderTest>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void ExportWindowTest::cleanup() {
    form_.reset();
}

void ExportWindowTest::exportWritesTheChosenKind_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    const QString vcd = QStringLiteral("Chronogramme VCD (*.vcd)");
    const QString svg = QStringLiteral("Image SVG (*.svg)");
    QTest::newRow("a timeline, by its file type") << "table" << vcd << "table.vcd";
    QTest::newRow("a picture, by its file type") << "table" << svg << "table.svg";
    // The name the user typed is what they will look for.
    QTest::newRow("a suffix of ours over the file type") << "vue.svg" << vcd << "vue.svg";
    QTest::newRow("another suffix kept") << "vue.txt" << svg << "vue.txt";
}

// With the port closed, at the step duration in use: the same text as the command line's
// planned timeline and lanes picture (titled with the file's name, the sequence having none),
// which the readers take.
void ExportWindowTest::exportWritesTheChosenKind() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    const QList<int> values{0x001, 0x3FE, 0x3FE, 0x200};
    setStepValues(*form_, values);
    // The panel is locked with the port closed: the duration validated before it closed.
    form_->Sequencer1->setStepDuration(250);
    QTemporaryDir dir;
    BoxCatcher catcher;
    chooseInFileDialogs(catcher, dir.filePath(typed));
    const auto choose = catcher.onDialog;
    QStringList filters;
    catcher.onDialog = [&](QDialog* dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            filters = files->nameFilters();
            files->selectNameFilter(filter);
        }
        choose(dialog);
    };
    QVERIFY(form_->ActionExporter->isEnabled());
    QTest::keyClick(form_.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(filters, (QStringList{"Chronogramme VCD (*.vcd)", "Image SVG (*.svg)"}));
    QVERIFY(catcher.boxes().isEmpty());
    const QString path = dir.filePath(written);
    const QByteArray content = readAll(path);
    const auto steps = stepsOfValues(values);
    if (written.endsWith(QLatin1String(".svg")) || filter.startsWith(QLatin1String("Image"))) {
        QCOMPARE(content, laneSvg(steps, 250, written));
        QXmlStreamReader xml(content);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        return;
    }
    QCOMPARE(withoutDate(content), withoutDate(plannedVcd(steps, 250)));
    QString error;
    const WireTimeline throughFst = readThroughFst(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(throughFst.lines(), plannedTimeline(values, 250'000).lines());
    const WireTimeline bySigrok = readWithSigrok(path, 1000, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(bySigrok.lines(), sampledEvery(plannedTimeline(values, 250'000), 1000).lines());
}

// The open sequence's file chosen, under any name that leads to it: a box, and the file as it was.
void ExportWindowTest::exportNeverOverTheOpenSequence() {
    QTemporaryDir dir;
    const QString sequence = dir.filePath(QStringLiteral("seq.txt"));
    writeFile(sequence, "1000000001\r\n");
    QVERIFY(QFile::link(sequence, dir.filePath(QStringLiteral("lien.svg"))));
    setStepValues(*form_, {0x201});
    form_->SequenceDocument1->saved(sequence);
    for (const QString& name : {QStringLiteral("seq.txt"), QStringLiteral("lien.svg")}) {
        BoxCatcher catcher;
        chooseInFileDialogs(catcher, dir.filePath(name));
        form_->ActionExporter->trigger();
        QCOMPARE(catcher.captions(), QStringList{QStringLiteral("Erreur")});
        QCOMPARE(catcher.boxes().at(0).text,
                 QStringLiteral("Le fichier « %1 » est la séquence ouverte : choisissez un autre "
                                "nom pour l'export.")
                     .arg(name));
        QCOMPARE(readAll(sequence), QByteArray("1000000001\r\n"));
    }
}

void ExportWindowTest::recordOfTheLastPlay_data() {
    QTest::addColumn<bool>("stopped"); // by "Arrêt" in a loop, or at the sequence's end
    QTest::newRow("to the end") << false;
    QTest::newRow("a loop stopped") << true;
}

// On the simulated board: nothing to show before a play, nothing while it runs; once it has
// ended, the dialog shows its figures and writes its frames and answers as a timeline.
void ExportWindowTest::recordOfTheLastPlay() {
    QFETCH(bool, stopped);
    form_->BoardLink1->settings().port = simulatedBoardName();
    form_->Button1->click();
    QVERIFY(form_->BoardLink1->isConnected());
    const QList<int> values{0x001, 0x3FE, 0x200};
    setStepValues(*form_, values);
    form_->EditPas->setText(QStringLiteral("100"));
    form_->ButtonValidationDuree->click();
    QSignalSpy frames(&form_->BoardLink1->simulatedBoard(), &SimulatedBoard::frameReceived);
    BoxCatcher boxes;
    QVERIFY(!form_->ActionReleve->isEnabled());

    if (stopped)
        form_->findChild<QAction*>(QStringLiteral("ActionLectureBoucle"))->trigger();
    else
        form_->ButtonLecture->click();
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Continuous);
    QVERIFY(!form_->ActionExporter->isEnabled());
    QVERIFY(!form_->ActionReleve->isEnabled());
    if (stopped) {
        // Between two steps, the last frame answered.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5 && form_->BoardLink1->pendingAnswers() == 0,
                                 5000);
        form_->ButtonStop->click();
    } else {
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Fin de séquence !"));
    }
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Idle);
    QVERIFY(form_->ActionExporter->isEnabled());
    QVERIFY(form_->ActionReleve->isEnabled());
    const qsizetype played = frames.count();

    form_->ActionReleve->trigger();
    auto* dialog = form_->findChild<QDialog*>(QStringLiteral("PlayRecordDialog1"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Relevé de la dernière lecture"));
    const QString figures = dialog->findChild<QLabel*>(QStringLiteral("LabelChiffres"))->text();
    const QRegularExpression shape(
        QStringLiteral("^%1 pas, retard médian [0-9,]+ ms, pire [0-9,]+ ms, réponse la plus "
                       "lente [0-9,]+ ms, dérive -?[0-9,]+ ms$")
            .arg(played));
    QVERIFY2(shape.match(figures).hasMatch(), qPrintable(figures));

    QTemporaryDir dir;
    chooseInFileDialogs(boxes, dir.filePath(QStringLiteral("releve")));
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("ButtonEnregistrerReleve"));
    QCOMPARE(save->text(), QStringLiteral("Enregistrer…"));
    save->click();
    const QString path = dir.filePath(QStringLiteral("releve.vcd"));
    QVERIFY(QFile::exists(path));

    QString error;
    const WireTimeline run = readThroughFst(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(run.wires.size(), 11);
    QCOMPARE(run.wires.last(), QStringLiteral("reponse"));
    // Each frame's changes in the order they went out, none before the first step was due,
    // and one answer pulse for each frame.
    QList<int> levels = run.initial.mid(0, 10);
    int answers = 0;
    int value = 0;
    for (int k = 0; k < 10; ++k)
        value |= levels[k] << k;
    QCOMPARE(value, 0x000);
    QList<int> seen;
    qint64 lastFrameTime = -1;
    for (const WireTimeline::Edge& edge : run.edges) {
        const qsizetype wire = run.wires.indexOf(edge.wire);
        if (wire == 10) {
            answers += edge.level;
            continue;
        }
        QVERIFY(edge.time >= 100'000);
        if (edge.time != lastFrameTime && lastFrameTime >= 0)
            seen << value;
        lastFrameTime = edge.time;
        value = (value & ~(1 << wire)) | (edge.level << wire);
    }
    seen << value;
    QList<int> expected;
    for (qsizetype k = 0; k < played; ++k)
        expected << values[k % values.size()];
    QCOMPARE(seen, expected); // each step changes some channel
    QCOMPARE(answers, played);

    const WireTimeline bySigrok = readWithSigrok(path, 100, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(bySigrok.wires, run.wires);
}

// A board that answers too late halts the play at step 2: the record holds both frames, which
// went out, and the fault's comment, taken before the halt ended the record.
void ExportWindowTest::recordOfAPlayHaltedByAFault() {
    using namespace std::chrono_literals;
    VirtualBoard board;
    form_->BoardLink1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(form_->BoardLink1->isConnected());
    setStepValues(*form_, {0x001, 0x002, 0x004, 0x008});
    form_->EditPas->setText(QStringLiteral("100"));
    form_->ButtonValidationDuree->click();
    board.setAnswerDelay(250ms); // each answer after the next tick
    BoxCatcher boxes;
    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Pas de signal de réception !"));
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Halted);
    QVERIFY(form_->ActionReleve->isEnabled());
    QTemporaryDir dir;
    const QString sequence = dir.filePath(QStringLiteral("seq.txt"));
    writeFile(sequence, "1000000001\r\n");
    form_->SequenceDocument1->saved(sequence);

    form_->ActionReleve->trigger();
    auto* dialog = form_->findChild<QDialog*>(QStringLiteral("PlayRecordDialog1"));
    QVERIFY(dialog);
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("ButtonEnregistrerReleve"));
    // Not over the open sequence.
    boxes.clear();
    chooseInFileDialogs(boxes, sequence);
    save->click();
    QCOMPARE(boxes.captions(), QStringList{QStringLiteral("Erreur")});
    QCOMPARE(readAll(sequence), QByteArray("1000000001\r\n"));
    boxes.clear();
    const QString figures = dialog->findChild<QLabel*>(QStringLiteral("LabelChiffres"))->text();
    QVERIFY2(figures.startsWith(QStringLiteral("2 pas, ")), qPrintable(figures));
    const QString path = dir.filePath(QStringLiteral("halte.vcd"));
    chooseInFileDialogs(boxes, path);
    save->click();
    QVERIFY(boxes.boxes().isEmpty());
    const QByteArray vcd = readAll(path);
    QVERIFY2(vcd.contains(" us : Pas de signal de reception ! $end\n"), vcd.constData());
    QString error;
    const WireTimeline run = readThroughFst(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList channelEdges;
    for (const WireTimeline::Edge& edge : run.edges)
        if (edge.wire != u"reponse")
            channelEdges << QStringLiteral("%1=%2").arg(edge.wire).arg(edge.level);
    QCOMPARE(channelEdges, (QStringList{"Voie_1=1", "Voie_1=0", "Voie_2=1"}));
    QVERIFY(readWithSigrok(path, 100, error).wires.size() == 11);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Two relays of one group played in turn under an 80 ms dead time: each step goes out as the
// group's off-frame, then the relay's on-frame the dead time later. The record has both frames of
// every step at the time each left, counts steps as steps and the hold as no lateness, as
// `ondavel-cli play --stats` does; its wires and the export's carry the profile's names.
void ExportWindowTest::recordOfAPlayUnderADeadTime() {
    using namespace std::chrono_literals;
    VirtualBoard board;
    BoardProfile profile;
    profile.names[0] = QStringLiteral("Moteur avant");
    profile.names[1] = QStringLiteral("Moteur arrière");
    profile.groups = {{QStringLiteral("moteur"), 0x003}};
    profile.deadTime = 80;
    form_->findChild<BoardProfileInUse*>(QStringLiteral("Profile1"))->setProfile(profile);
    form_->BoardLink1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(form_->BoardLink1->isConnected());
    const QList<int> values{0x001, 0x002, 0x001, 0x002};
    setStepValues(*form_, values);
    form_->EditPas->setText(QStringLiteral("200"));
    form_->ButtonValidationDuree->click();
    BoxCatcher boxes;
    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1, 10000));
    QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Fin de séquence !"));
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    QCOMPARE(board.frames(), framesOf({0x000, 0x001, 0x000, 0x002, 0x000, 0x001, 0x000, 0x002}));

    // The plan of each step: its off-frame at the step's time, its on-frame the hold later.
    const PlayRecord& record =
        form_->findChild<PlaybackRunner*>(QStringLiteral("PlaybackRunner1"))->lastPlay();
    QCOMPARE(record.frames().size(), std::size_t(8));
    for (std::size_t k = 0; k < 8; k += 2) {
        const PlayRecord::Frame& off = record.frames()[k];
        const PlayRecord::Frame& on = record.frames()[k + 1];
        QCOMPARE(off.kind, PlayRecord::Frame::Kind::StepStart);
        QCOMPARE(off.dueUs, qint64(k / 2 + 1) * 200'000);
        QCOMPARE(on.kind, PlayRecord::Frame::Kind::Held);
        QCOMPARE(on.dueUs - off.dueUs, 81'000); // the dead time and the guard's margin
        QVERIFY(on.sentUs - off.sentUs >= 80'000);
    }
    // Each frame is late against its own due time, the hold included in it: the worst lateness is
    // that of the latest frame, whatever the machine's load, never the hold itself.
    qint64 worstUs = 0;
    for (const PlayRecord::Frame& frame : record.frames())
        if (frame.kind != PlayRecord::Frame::Kind::NoStep)
            worstUs = std::max(worstUs, frame.latenessUs());
    QCOMPARE(std::chrono::duration_cast<std::chrono::microseconds>(record.figures().worstLateness())
                 .count(),
             worstUs);

    form_->ActionReleve->trigger();
    auto* dialog = form_->findChild<QDialog*>(QStringLiteral("PlayRecordDialog1"));
    QVERIFY(dialog && dialog->isVisible());
    const QString figures = dialog->findChild<QLabel*>(QStringLiteral("LabelChiffres"))->text();
    const QRegularExpression shape(
        QStringLiteral("^4 pas \\(8 trames\\), retard médian [0-9,]+ ms, pire [0-9,]+ ms, "
                       "réponse la plus lente [0-9,]+ ms, dérive -?[0-9,]+ ms$"));
    QVERIFY2(shape.match(figures).hasMatch(), qPrintable(figures));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("releve.vcd"));
    chooseInFileDialogs(boxes, path);
    dialog->findChild<QPushButton*>(QStringLiteral("ButtonEnregistrerReleve"))->click();
    dialog->close();

    // Read back: Voie 1 off, then Voie 2 on the dead time later, in every step that hands over.
    QString error;
    const WireTimeline run = readThroughFst(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(run.wires.mid(0, 3),
             (QStringList{"Voie_1_Moteur_avant", "Voie_2_Moteur_arriere", "Voie_3"}));
    QStringList changes;
    qint64 offAt = -1;
    for (const WireTimeline::Edge& edge : run.edges) {
        if (edge.wire == u"reponse")
            continue;
        changes << QStringLiteral("%1=%2").arg(edge.wire.left(6)).arg(edge.level);
        if (edge.level == 0)
            offAt = edge.time;
        else if (offAt >= 0)
            QVERIFY2(edge.time - offAt >= 80'000, qPrintable(changes.join(u' ')));
    }
    QCOMPARE(changes, (QStringList{"Voie_1=1", "Voie_1=0", "Voie_2=1", "Voie_2=0", "Voie_1=1",
                                   "Voie_1=0", "Voie_2=1"}));
    const WireTimeline bySigrok = readWithSigrok(path, 1000, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(bySigrok.wires, run.wires);

    // "Exporter…": the table's plan, under the same names.
    boxes.clear();
    const QString exported = dir.filePath(QStringLiteral("table.vcd"));
    chooseInFileDialogs(boxes, exported);
    form_->ActionExporter->trigger();
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(withoutDate(readAll(exported)),
             withoutDate(plannedVcd(stepsOfValues(values), 200, profile.names)));
    QVERIFY(readAll(exported).contains(" Voie_2_Moteur_arriere $end"));
}

QTEST_MAIN(ExportWindowTest)
#include "tst_export_window.moc"
