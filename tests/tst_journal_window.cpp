// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The journal's window against a virtual board: what it records, frame detail, copy and save.
#include "BoxCatcher.h"
#include "FileDialogs.h"
#include "FormUnderTest.h"
#include "StepValues.h"
#include "TestFiles.h"
#include "VirtualBoard.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"
#include "ui/StepGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class JournalWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void recordsWhatHappened();
};

namespace {

// The journal's lines without their time, each checked to begin with one to the millisecond.
QStringList linesOf(const QPlainTextEdit* memo) {
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
    QStringList lines;
    for (const QString& line : memo->toPlainText().split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = time.match(line);
        lines << (match.hasMatch() ? line.mid(match.capturedLength()) : QStringLiteral("?") + line);
    }
    return lines;
}

} // namespace

void JournalWindowTest::recordsWhatHappened() {
    VirtualBoard board;
    FormUnderTest form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* openJournal = form.findChild<QAction*>(QStringLiteral("ActionJournal"));
    QVERIFY(openJournal);
    QVERIFY(form.StringGrid1->actions().contains(openJournal));
    QCOMPARE(openJournal->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    const QString port = board.portPath();
    form.ComPort1->settings().port = port;
    form.Button1->click();
    QVERIFY(form.ComPort1->Connected());
    BoxCatcher boxes;

    QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::Key_J));
    auto* window = form.findChild<QWidget*>(QStringLiteral("JournalWindow"));
    QVERIFY(window && window->isVisible());
    auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("MemoJournal"));
    QVERIFY(memo);
    QCOMPARE(linesOf(memo), QStringList{"Port ouvert : " + port});

    // Frames in detail: the immediate option sends the outputs as they are.
    window->findChild<QCheckBox*>(QStringLiteral("CheckBoxTrames"))->setChecked(true);
    form.setOptionItemIndex(0);
    QTRY_COMPARE(form.BoardLink1->pendingAnswers(), 0);
    QStringList lines = linesOf(memo);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), QStringLiteral("Trame envoyée : 000 (valeur 0)"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Réponse 55 \\(« U »\\) en \\d+,\\d ms$"))
                 .match(lines.at(2))
                 .hasMatch(),
             qPrintable(lines.at(2)));
    window->findChild<QCheckBox*>(QStringLiteral("CheckBoxTrames"))->setChecked(false);

    // A play, a fault in the words of its box, "Arrêt", the port closed.
    setStepValues(form, {0x001, 0x002, 0x004});
    board.setAnswer({});
    form.Buttonpasapas->click();
    form.Buttonpasapas->click();
    QVERIFY(boxes.waitForBoxes(1));
    form.ButtonStop->click();
    form.Button2->click();
    QCOMPARE(linesOf(memo).mid(3),
             (QStringList{"Lecture pas à pas : début", "Pas de signal de réception !",
                          "Lecture terminée", "Port fermé : " + port}));

    // Copied and saved as text, as the window shows it.
    window->findChild<QPushButton*>(QStringLiteral("ButtonCopierJournal"))->click();
    const QString text = QGuiApplication::clipboard()->text();
    QCOMPARE(text, memo->toPlainText() + u'\n');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.txt"));
    chooseInFileDialogs(boxes, path);
    window->findChild<QPushButton*>(QStringLiteral("ButtonEnregistrerJournal"))->click();
    QCOMPARE(QString::fromUtf8(readAll(path)), text);
}

QTEST_MAIN(JournalWindowTest)
#include "tst_journal_window.moc"
