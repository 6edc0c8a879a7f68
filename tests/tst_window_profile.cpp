// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BenchProfile.h"
#include "BoxCatcher.h"
#include "FileDialogs.h"
#include "FormUnderTest.h"
#include "Frames.h"
#include "StepValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "core/BoardProfile.h"
#include "core/BoardProfileInUse.h"
#include "core/Journal.h"
#include "core/Sequencer.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "link/PortList.h"
#include "ui/SequenceDocument.h"
#include "ui/StepGrid.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Two relays of a motor that must never be on together, and a heater limited to 2 s.
const QByteArray benchProfile = "[voies]\n"
                                "1=Moteur avant\n"
                                "2=Moteur arrière\n"
                                "3=Chauffage\n"
                                "[groupes]\n"
                                "moteur=1,2\n"
                                "[securite]\n"
                                "temps_mort=50\n"
                                "duree_max_3=2000\n";

// The same as the program writes it, in its fixed order.
const QByteArray savedBenchProfile = "[voies]\n"
                                     "1=Moteur avant\n"
                                     "2=Moteur arrière\n"
                                     "3=Chauffage\n"
                                     "\n[groupes]\n"
                                     "moteur=1,2\n"
                                     "\n[securite]\n"
                                     "temps_mort=50\n"
                                     "duree_max_3=2000\n";

// The grid's column of Voie n: Voie 10 is the leftmost.
int columnOf(int channel) {
    return 11 - channel;
}

QString accessibleText(QObject* object, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(kind) : QString();
}

} // namespace

class WindowProfileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void namesOnTheChannels();
    void refusedProfileIsSaidAndNotApplied();
    void faultsMarkedInTheGrid_data();
    void faultsMarkedInTheGrid();
    void playRefused_data();
    void playRefused();
    void dialogEditsAndSaves();
    void dialogNamesTheFaultyField_data();
    void dialogNamesTheFaultyField();
    void dialogImportsAndExports();
    void manualCommandsFollowTheRules();
    void deadTimeCountedFromTheAnswer_data();
    void deadTimeCountedFromTheAnswer();
    void playEndsOnTheSafeValue();
    void faultEndsOnTheSafeValue_data();
    void faultEndsOnTheSafeValue();

private:
    QString profilePath() const { return defaultBoardProfilePath(); }
    void startWith(const QByteArray& profile);
    QList<QPoint> markedCells() const;
    // Opens "Voies et sécurité…" from the grid's menu; `fill` acts on the dialog as a user would,
    // with a catcher of its own for the boxes and file dialogs that come from the dialog (the
    // one that answered the dialog is busy with it). Gives the boxes that catcher caught.
    QList<CaughtBox> runDialog(const std::function<void(QDialog*, BoxCatcher&)>& fill);

    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<FormUnderTest> form_;
};

void WindowProfileTest::init() {
    // The profile's default place, of this test alone.
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
}

void WindowProfileTest::cleanup() {
    form_.reset();
    config_.reset();
}

void WindowProfileTest::startWith(const QByteArray& profile) {
    QVERIFY(QDir().mkpath(QFileInfo(profilePath()).path()));
    writeFile(profilePath(), profile);
    form_ = std::make_unique<FormUnderTest>();
}

QList<QPoint> WindowProfileTest::markedCells() const {
    QList<QPoint> cells;
    for (int row = 1; row <= form_->Sequencer1->stepCount(); ++row)
        for (int col = 1; col <= 10; ++col)
            if (!form_->StringGrid1->faultsAt(col, row).isEmpty())
                cells << QPoint(col, row);
    return cells;
}

// Each name is the tooltip and the description of its channel's controls and grid heading,
// whose captions stay the numbers.
void WindowProfileTest::namesOnTheChannels() {
    startWith(benchProfile);
    for (QWidget* control : std::initializer_list<QWidget*>{form_->Edit3, form_->GroupBoxVoie3,
                                                            form_->Labelv3, form_->Button3toggle}) {
        QCOMPARE(control->toolTip(), QStringLiteral("Chauffage"));
        QCOMPARE(control->accessibleDescription(), QStringLiteral("Chauffage"));
    }
    QCOMPARE(form_->Edit3->text(), QStringLiteral("Voie 3"));
    QCOMPARE(form_->GroupBoxVoie4->toolTip(), QString());
    QCOMPARE(accessibleText(form_->Labelv2, QAccessible::Description),
             QStringLiteral("0, Moteur arrière"));
    QCOMPARE(accessibleText(form_->Labelv4, QAccessible::Description), QStringLiteral("0"));

    QAbstractItemModel* grid = form_->StringGrid1->model();
    const int heading = columnOf(3) - 1;
    QCOMPARE(grid->headerData(heading, Qt::Horizontal).toString(), QStringLiteral("Voie 3"));
    auto* journal = form_->findChild<Journal*>(QStringLiteral("Journal1"));
    QVERIFY(journal->text().contains(QStringLiteral("  Profil de la carte : ") + profilePath() +
                                     QLatin1Char('\n')));
    QCOMPARE(grid->headerData(heading, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Chauffage"));
    QCOMPARE(grid->headerData(heading, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Chauffage"));
    QVERIFY(!grid->headerData(columnOf(4) - 1, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

// A profile that does not read is said once the window is up, and nothing of it is applied.
void WindowProfileTest::refusedProfileIsSaidAndNotApplied() {
    BoxCatcher boxes;
    startWith("[voies]\n3=Chauffage\n11=Rien\n");
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("Erreur"));
    QCOMPARE(boxes.boxes().at(0).text,
             QStringLiteral("Le profil de la carte n'est pas appliqué :\n%1\n"
                            "ligne 3 : la voie 11 n'existe pas (1 à 10)\n"
                            "Corrigez-le, ou remplacez-le par « Voies et sécurité… ».")
                 .arg(profilePath()));
    QCOMPARE(form_->Edit3->toolTip(), QString());
    auto* profile = form_->findChild<BoardProfileInUse*>(QStringLiteral("Profile1"));
    QVERIFY(profile && profile->profile().isEmpty());
    auto* journal = form_->findChild<Journal*>(QStringLiteral("Journal1"));
    QVERIFY(journal->text().contains(
        QStringLiteral("  Le profil de la carte n'est pas appliqué : %1 ligne 3 : la voie 11 "
                       "n'existe pas (1 à 10) Corrigez-le")
            .arg(profilePath())));
}

void WindowProfileTest::faultsMarkedInTheGrid_data() {
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QList<QPoint>>("marked"); // (column, step)
    QTest::addColumn<QString>("tooltip");      // of the first marked cell

    const QString motors = QStringLiteral("Pas 2 : Voie 1 (Moteur avant) et Voie 2 (Moteur "
                                          "arrière) sont du même groupe");
    QTest::newRow("both motors on") << QList<int>{0x001, 0x003, 0x000} << 1000
                                    << QList<QPoint>{{columnOf(2), 2}, {columnOf(1), 2}} << motors;
    QTest::newRow("heater beyond its 2 s")
        << QList<int>{0x004, 0x004, 0x004, 0x000} << 1000
        << QList<QPoint>{{columnOf(3), 1}, {columnOf(3), 2}, {columnOf(3), 3}}
        << QStringLiteral("Pas 1 : Voie 3 (Chauffage) reste allumée 3000 ms, plus que sa durée "
                          "maximale de 2000 ms");
    QTest::newRow("heater within its 2 s at shorter steps")
        << QList<int>{0x004, 0x004, 0x004, 0x000} << 500 << QList<QPoint>{} << QString();
    QTest::newRow("relays change within a step")
        << QList<int>{0x001, 0x002} << 100 << QList<QPoint>{} << QString();
}

// The cells of a fault are marked, with its text as their tooltip and for screen readers;
// checked again at each edit and each new step duration.
void WindowProfileTest::faultsMarkedInTheGrid() {
    QFETCH(QList<int>, steps);
    QFETCH(int, duration);
    QFETCH(QList<QPoint>, marked);
    QFETCH(QString, tooltip);
    startWith(benchProfile);
    form_->ComPort1->settings().port = simulatedBoardName();
    form_->Button1->click();
    setStepValues(*form_, steps);
    form_->EditPas->setText(QString::number(duration));
    form_->ButtonValidationDuree->click();
    QCOMPARE(form_->Sequencer1->stepDuration(), duration);

    QCOMPARE(markedCells(), marked);
    if (marked.isEmpty())
        return;
    QAbstractItemModel* grid = form_->StringGrid1->model();
    const QModelIndex first = grid->index(marked.first().y() - 1, marked.first().x() - 1);
    QCOMPARE(grid->data(first, Qt::ToolTipRole).toString(), tooltip);
    QVERIFY(grid->data(first, Qt::BackgroundRole).isValid());
    QVERIFY(grid->data(first, Qt::AccessibleTextRole)
                .toString()
                .endsWith(QStringLiteral(", ") + tooltip));

    // Every marked cell painted to 0 leaves nothing to mark.
    for (const QPoint& cell : marked)
        form_->SequenceDocument1->paintCell(cell.x(), cell.y(), QStringLiteral("0"));
    QCOMPARE(markedCells(), QList<QPoint>());
    QVERIFY(!grid->data(first, Qt::BackgroundRole).isValid());
    form_->SequenceDocument1->undoStack().undo();
    QVERIFY(!markedCells().isEmpty());
}

void WindowProfileTest::playRefused_data() {
    QTest::addColumn<QString>("start"); // the button or the grid's menu entry
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("fromStep");
    QTest::addColumn<QString>("refusal"); // empty: it plays

    const QList<int> motors{0x000, 0x000, 0x003, 0x000};
    const QString motorsText = QStringLiteral("Pas 3 : Voie 1 (Moteur avant) et Voie 2 (Moteur "
                                              "arrière) sont du même groupe");
    QTest::newRow("Lecture continue") << "ButtonLecture" << motors << 1 << motorsText;
    QTest::newRow("Lecture en boucle") << "ActionLectureBoucle" << motors << 1 << motorsText;
    QTest::newRow("Lire à partir du pas 2") << "ActionLireAPartir" << motors << 2 << motorsText;
    QTest::newRow("Lire à partir du pas 4, after the fault")
        << "ActionLireAPartir" << motors << 4 << QString();
    // The heater is on for the last step and the first: 2 s once, but 3 s in a loop.
    const QList<int> heater{0x004, 0x000, 0x004, 0x004};
    QTest::newRow("Lecture pas à pas") << "Buttonpasapas" << motors << 1 << motorsText;
    QTest::newRow("heater once") << "ButtonLecture" << heater << 1 << QString();
    // Three steps of a second: too long at the step duration, but a step played by hand lasts
    // as long as the user takes, and the maximum is kept as the heater runs.
    const QList<int> heaterThreeSteps{0x004, 0x004, 0x004, 0x000};
    QTest::newRow("heater for three steps")
        << "ButtonLecture" << heaterThreeSteps << 1
        << QStringLiteral("Pas 1 : Voie 3 (Chauffage) reste allumée 3000 ms, plus que sa durée "
                          "maximale de 2000 ms");
    QTest::newRow("heater for three steps, by hand")
        << "Buttonpasapas" << heaterThreeSteps << 1 << QString();
    QTest::newRow("heater in a loop")
        << "ActionLectureBoucle" << heater << 1
        << QStringLiteral("Pas 3 : Voie 3 (Chauffage) reste allumée 3000 ms, plus que sa durée "
                          "maximale de 2000 ms");
}

// A sequence that breaks the profile's rules does not start: one box names its first fault and
// nothing reaches the board.
void WindowProfileTest::playRefused() {
    QFETCH(QString, start);
    QFETCH(QList<int>, steps);
    QFETCH(int, fromStep);
    QFETCH(QString, refusal);
    VirtualBoard board;
    startWith(benchProfile);
    form_->ComPort1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(form_->ComPort1->Connected());
    setStepValues(*form_, steps);
    form_->StringGrid1->setCurrentRow(fromStep);

    BoxCatcher boxes;
    if (auto* button = form_->findChild<QPushButton*>(start)) {
        button->click();
    } else {
        auto* action = form_->findChild<QAction*>(start);
        QVERIFY(action && form_->StringGrid1->actions().contains(action));
        action->trigger();
    }

    if (refusal.isEmpty()) {
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(form_->Sequencer1->mode(), start == QStringLiteral("Buttonpasapas")
                                                ? Sequencer::Mode::StepByStep
                                                : Sequencer::Mode::Continuous);
        QVERIFY(board.waitForFrames(1, 3000));
        form_->ButtonStop->click();
        return;
    }
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("Erreur"));
    QCOMPARE(boxes.boxes().at(0).text, refusal);
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Idle);
    QVERIFY(form_->ButtonLecture->isEnabled());
    QTest::qWait(1200); // past the first step's time
    QCOMPARE(board.frameCount(), 0);
    auto* journal = form_->findChild<Journal*>(QStringLiteral("Journal1"));
    QVERIFY(journal->text().contains(QStringLiteral("  Lecture refusée : ") + refusal +
                                     QLatin1Char('\n')));
}

QList<CaughtBox>
WindowProfileTest::runDialog(const std::function<void(QDialog*, BoxCatcher&)>& fill) {
    auto* action = form_->findChild<QAction*>(QStringLiteral("ActionVoiesSecurite"));
    if (!action || !form_->StringGrid1->actions().contains(action) ||
        action->text() != QStringLiteral("Voies et sécurité…"))
        qFatal("the grid's menu has no \"Voies et sécurité…\"");
    BoxCatcher outer;
    QList<CaughtBox> caught;
    bool shown = false;
    outer.onDialog = [&](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("ProfileDialog"));
        shown = true;
        BoxCatcher inner;
        fill(dialog, inner);
        caught = inner.boxes();
        if (dialog->isVisible())
            dialog->reject();
    };
    action->trigger();
    if (!shown)
        qFatal("\"Voies et sécurité…\" showed no dialog");
    return caught;
}

QLineEdit* edit(QDialog* dialog, const QString& name) {
    auto* field = dialog->findChild<QLineEdit*>(name);
    if (!field)
        qFatal("the dialog has no %s", qPrintable(name));
    return field;
}

void click(QDialog* dialog, const char* button) {
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// The dialog shows the profile in use; "OK" saves what it holds where every program looks, and
// the window follows it at once.
void WindowProfileTest::dialogEditsAndSaves() {
    form_ = std::make_unique<FormUnderTest>();
    QList<CaughtBox> boxes = runDialog([](QDialog* dialog, BoxCatcher&) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Voies et sécurité"));
        QCOMPARE(edit(dialog, "EditTempsMort")->text(), QStringLiteral("50"));
        // Every field says what it is, its caption first, and no two alike.
        QSet<QString> names;
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
            names.insert(field->accessibleName());
        QCOMPARE(names.size(), 33);
        QVERIFY(names.contains(QStringLiteral("Nom voie 3")));
        QVERIFY(names.contains(QStringLiteral("Groupe voie 1")));
        QVERIFY(names.contains(QStringLiteral("Durée max. (ms) voie 3")));
        QVERIFY(names.contains(QStringLiteral("Valeur de repli")));

        edit(dialog, "EditNom1")->setText(QStringLiteral("Moteur avant"));
        edit(dialog, "EditNom2")->setText(QStringLiteral("Moteur arrière"));
        edit(dialog, "EditNom3")->setText(QStringLiteral("Chauffage"));
        edit(dialog, "EditGroupe1")->setText(QStringLiteral("moteur"));
        edit(dialog, "EditGroupe2")->setText(QStringLiteral(" moteur"));
        edit(dialog, "EditDureeMax3")->setText(QStringLiteral("2000"));
        click(dialog, "ButtonOK");
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(boxes.isEmpty());
    QCOMPARE(readAll(profilePath()), savedBenchProfile);
    QCOMPARE(form_->Edit3->toolTip(), QStringLiteral("Chauffage"));
    QCOMPARE(form_->StringGrid1->model()
                 ->headerData(columnOf(1) - 1, Qt::Horizontal, Qt::ToolTipRole)
                 .toString(),
             QStringLiteral("Moteur avant"));

    // Shown again as saved; "Annuler" changes nothing.
    boxes = runDialog([](QDialog* dialog, BoxCatcher&) {
        QCOMPARE(edit(dialog, "EditGroupe2")->text(), QStringLiteral("moteur"));
        QCOMPARE(edit(dialog, "EditDureeMax3")->text(), QStringLiteral("2000"));
        edit(dialog, "EditNom3")->setText(QStringLiteral("Lampe"));
        click(dialog, "ButtonAnnuler");
    });
    QCOMPARE(readAll(profilePath()), savedBenchProfile);
    QCOMPARE(form_->Edit3->toolTip(), QStringLiteral("Chauffage"));
}

void WindowProfileTest::dialogNamesTheFaultyField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("control character in a name")
        << "EditNom4" << QStringLiteral("Lampe\tbleue")
        << QStringLiteral("Nom de la voie 4 : le nom contient un caractère de contrôle ou "
                          "invisible");
    QTest::newRow("a name given twice")
        << "EditNom5" << QStringLiteral("Chauffage")
        << QStringLiteral("Nom de la voie 5 : le nom « Chauffage » est déjà celui de la voie 3");
    QTest::newRow("a group of one channel")
        << "EditGroupe6" << QStringLiteral("pompe")
        << QStringLiteral("Groupe de la voie 6 : le groupe « pompe » doit compter au moins deux "
                          "voies");
    QTest::newRow("a maximum of no time")
        << "EditDureeMax3" << QStringLiteral("0")
        << QStringLiteral("Durée max. de la voie 3 : un nombre entier de millisecondes de 1 à "
                          "86400000 est attendu");
    QTest::newRow("a dead time in words")
        << "EditTempsMort" << QStringLiteral("court")
        << QStringLiteral("Temps mort : un nombre entier de millisecondes de 0 à 60000 est "
                          "attendu");
    QTest::newRow("a start value out of range")
        << "EditDepart" << QStringLiteral("400")
        << QStringLiteral("Valeur de départ : valeur « 400 » non valide : de 0 à 3FF en "
                          "hexadécimal, ou dix chiffres 0 ou 1 (Voie 10 en tête)");
    QTest::newRow("a safe value with both motors on")
        << "EditRepli" << QStringLiteral("003")
        << QStringLiteral("Valeur de repli : Voie 1 et Voie 2 sont du même groupe");
}

// A form the file reader would refuse is not taken: one box names the field and its fault, the
// field gets the focus, and nothing is saved or applied.
void WindowProfileTest::dialogNamesTheFaultyField() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    startWith(benchProfile);
    const QList<CaughtBox> boxes = runDialog([&](QDialog* dialog, BoxCatcher&) {
        edit(dialog, field)->setText(typed);
        click(dialog, "ButtonOK");
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->focusWidget(), edit(dialog, field));
    });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).caption, QStringLiteral("Erreur"));
    QCOMPARE(boxes.at(0).text, text);
    QCOMPARE(readAll(profilePath()), benchProfile);
    QCOMPARE(form_->Edit3->toolTip(), QStringLiteral("Chauffage"));
}

// "Importer…" fills the form from a file, taken with "OK" alone; "Exporter…" writes the form to
// a file; a file that does not read is refused with its line.
void WindowProfileTest::dialogImportsAndExports() {
    form_ = std::make_unique<FormUnderTest>();
    const QString handedOut = config_->filePath(QStringLiteral("banc.ini"));
    const QString exported = config_->filePath(QStringLiteral("copie.ini"));
    const QString broken = config_->filePath(QStringLiteral("casse.ini"));
    writeFile(handedOut, benchProfile);
    writeFile(broken, "[voies]\n1=Moteur\n[groupes]\nmoteur=1,12\n");

    const QList<CaughtBox> boxes = runDialog([&](QDialog* dialog, BoxCatcher& inner) {
        chooseInFileDialogs(inner, broken);
        click(dialog, "ButtonImporter");
        QCOMPARE(edit(dialog, "EditNom1")->text(), QString());
        chooseInFileDialogs(inner, handedOut);
        click(dialog, "ButtonImporter");
        QCOMPARE(edit(dialog, "EditNom3")->text(), QStringLiteral("Chauffage"));
        chooseInFileDialogs(inner, exported);
        click(dialog, "ButtonExporter");
        click(dialog, "ButtonAnnuler");
    });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).caption, QStringLiteral("Erreur"));
    QCOMPARE(boxes.at(0).text,
             QStringLiteral("Profil non valide :\n%1\nligne 4 : la voie 12 n'existe pas (1 à 10)")
                 .arg(broken));
    QCOMPARE(readAll(exported), savedBenchProfile);
    // Imported, but not taken: the dialog was cancelled.
    QVERIFY(!QFileInfo::exists(profilePath()));
    QCOMPARE(form_->Edit3->toolTip(), QString());
}

// The window's frames go through the profile's rules: the start value at the opening, a channel
// of a group switched on after the others went off and the dead time, a value that breaks a
// group refused, an output turned off at its maximum, the safe value on quitting.
void WindowProfileTest::manualCommandsFollowTheRules() {
    using namespace std::chrono_literals;
    VirtualBoard board;
    startWith(guardedBench);
    BoxCatcher boxes;
    form_->ComPort1->settings().port = board.portPath();
    form_->Button1->click();
    // Each command once the board has answered the frame before, as a user's click comes.
    const auto answered = [&](int frames) {
        return board.waitForFrames(frames) &&
               QTest::qWaitFor([&] { return form_->BoardLink1->pendingAnswers() == 0; });
    };
    QVERIFY(answered(1));
    QCOMPARE(board.frames(), framesOf({0x010}));
    // "Commande immédiate" sends the outputs at once: the start value, which they show.
    form_->setOptionItemIndex(0);
    QVERIFY(answered(2));

    form_->Button1toggle->click();
    QVERIFY(answered(3));
    form_->Button2toggle->click();
    QVERIFY(answered(5));
    QCOMPARE(board.frames(), framesOf({0x010, 0x010, 0x011, 0x010, 0x012}));
    QVERIFY(board.frameTime(4) - board.frameTime(3) >= 50ms);
    QCOMPARE(form_->Labelv1->text(), QStringLiteral("0"));
    QCOMPARE(form_->Labelv2->text(), QStringLiteral("1"));

    form_->EditNewValeurHex->setText(QStringLiteral("003"));
    form_->ButtonHex->click();
    QCOMPARE(boxes.captions(), QStringList{"Erreur"});
    QCOMPARE(boxes.boxes().at(0).text,
             QStringLiteral("Voie 1 (Moteur avant) et Voie 2 (Moteur arrière) sont du même "
                            "groupe"));
    QCOMPARE(form_->EditNewValeurHex->text(), QStringLiteral("012"));
    boxes.clear();

    form_->Button3toggle->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("Avertissement"));
    QCOMPARE(boxes.boxes().at(0).text,
             QStringLiteral("Voie 3 (Chauffage) éteinte au bout de sa durée maximale (300 ms)"));
    QVERIFY(board.waitForFrames(7));
    QCOMPARE(board.frames().mid(5), framesOf({0x016, 0x012}));
    QVERIFY(board.frameTime(6) - board.frameTime(5) >= 290ms);
    auto* journal = form_->findChild<Journal*>(QStringLiteral("Journal1"));
    QVERIFY(journal->text().contains(
        QStringLiteral("  Voie 3 éteinte au bout de sa durée maximale (300 ms)\n")));
    boxes.clear();

    QVERIFY(form_->close());
    QVERIFY(board.waitForFrames(8));
    QCOMPARE(board.frames().last(), frameOf(0x000));
}

// A play ends on the safe value, and a step from one relay of a group to the other goes out as
// the off-frame, then the on-frame the dead time later, within the step.
void WindowProfileTest::deadTimeCountedFromTheAnswer_data() {
    QTest::addColumn<int>("lateMs");        // the off-frame reaches the board this late
    QTest::addColumn<QList<int>>("frames"); // after the start value and the first command
    QTest::addColumn<QStringList>("boxes");
    // The start value has Voie 5 on, which the manual panel keeps.
    QTest::newRow("a slow adapter: the on-frame a whole dead time after the board switched")
        << 40 << QList<int>{0x010, 0x012} << QStringList();
    QTest::newRow("no answer in time: the on-frame not sent, the answer said missing")
        << 300 << QList<int>{0x010} << QStringList{"Pas de signal de réception !"};
}

// The window writes without awaiting each answer, but the second frame of a motor's reversal
// waits for the board's answer to the first: a frame delivered late by the line cannot shorten
// the dead time at the board, and without the answer the reversal stops there.
void WindowProfileTest::deadTimeCountedFromTheAnswer() {
    using namespace std::chrono_literals;
    QFETCH(int, lateMs);
    QFETCH(QList<int>, frames);
    QFETCH(QStringList, boxes);
    VirtualBoard board;
    startWith(guardedBench);
    BoxCatcher caught;
    form_->ComPort1->settings().port = board.portPath();
    const auto answered = [&](int count) {
        return board.waitForFrames(count) &&
               QTest::qWaitFor([&] { return form_->BoardLink1->pendingAnswers() == 0; });
    };
    form_->Button1->click();
    QVERIFY(answered(1));
    form_->setOptionItemIndex(0);
    QVERIFY(answered(2));
    form_->Button1toggle->click();
    QVERIFY(answered(3));

    board.delayFrame(3, std::chrono::milliseconds(lateMs));
    form_->Button2toggle->click();
    QVERIFY(board.waitForFrames(3 + int(frames.size()), 3000));
    QTest::qWait(400); // nothing more
    QCOMPARE(board.frames().mid(3), framesOf(frames));
    if (frames.size() == 2)
        QVERIFY2(board.frameTime(4) - board.frameTime(3) >= 50ms,
                 qPrintable(QString::number(std::chrono::duration<double, std::milli>(
                                                board.frameTime(4) - board.frameTime(3))
                                                .count())));
    QStringList texts;
    for (const auto& box : caught.boxes())
        texts << box.text;
    QCOMPARE(texts, boxes);
}

void WindowProfileTest::playEndsOnTheSafeValue() {
    using namespace std::chrono_literals;
    VirtualBoard board;
    startWith(guardedBench);
    form_->ComPort1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(board.waitForFrames(1));
    setStepValues(*form_, {0x001, 0x002});
    form_->EditPas->setText(QStringLiteral("200"));
    form_->ButtonValidationDuree->click();
    BoxCatcher boxes;
    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Fin de séquence !"));
    QVERIFY(board.waitForFrames(5));
    QCOMPARE(board.frames(), framesOf({0x010, 0x001, 0x000, 0x002, 0x000}));
    QVERIFY(board.frameTime(3) - board.frameTime(2) >= 50ms);
    QVERIFY(board.frameTime(3) - board.frameTime(2) < 200ms);
}

// A board fault that halts the play leaves the board in the safe state before "Arrêt": at once
// when the fault is an answer, as soon as its box is answered when it is found by the next frame's
// write (the box is shown from inside that write).
void WindowProfileTest::faultEndsOnTheSafeValue_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<int>>("whileBoxShown"); // at the board: the start value, the play...
    QTest::addColumn<QList<int>>("afterBox");      // ...and the safe value
    QTest::newRow("wrong byte") << QByteArray("x") << QList<int>{0x010, 0x008, 0x000}
                                << QList<int>{0x010, 0x008, 0x000};
    QTest::newRow("no answer") << QByteArray() << QList<int>{0x010, 0x008, 0x020}
                               << QList<int>{0x010, 0x008, 0x020, 0x000};
}

void WindowProfileTest::faultEndsOnTheSafeValue() {
    QFETCH(QByteArray, answer);
    QFETCH(QList<int>, whileBoxShown);
    QFETCH(QList<int>, afterBox);
    VirtualBoard board;
    startWith(guardedBench);
    form_->ComPort1->settings().port = board.portPath();
    form_->Button1->click();
    QVERIFY(board.waitForFrames(1));
    QTRY_COMPARE(form_->BoardLink1->pendingAnswers(), 0);
    setStepValues(*form_, {0x008, 0x020, 0x008, 0x020});
    form_->EditPas->setText(QStringLiteral("200"));
    form_->ButtonValidationDuree->click();
    board.setAnswer(answer);
    BoxCatcher boxes;
    QList<QByteArray> seenWhileBoxShown;
    boxes.onBox = [&](QMessageBox*) {
        QTest::qWait(300);
        seenWhileBoxShown = board.frames();
    };
    form_->ButtonLecture->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Halted);
    QCOMPARE(seenWhileBoxShown, framesOf(whileBoxShown));
    QTest::qWait(400);
    QCOMPARE(board.frames(), framesOf(afterBox));
    QCOMPARE(boxes.boxes().size(), 1);

    // The board has it already: "Arrêt" does not send it again, to a board that would answer it
    // with one more fault.
    form_->ButtonStop->click();
    QTest::qWait(300);
    QCOMPARE(board.frames(), framesOf(afterBox));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(form_->Sequencer1->mode(), Sequencer::Mode::Idle);
}

QTEST_MAIN(WindowProfileTest)
#include "tst_window_profile.moc"
