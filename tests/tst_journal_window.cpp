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
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

class JournalWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void recordsWhatHappened();
    void frameStampedWhenItLeft();
};

namespace {

// The time a journal's line begins with.
QTime timeOf(const QString& line) {
    return QTime::fromString(line.left(12), QStringLiteral("HH:mm:ss.zzz"));
}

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

// A frame whose write brings a box (the frame before it unanswered) is stamped when it left,
// not when the box was answered, and its line comes before the fault it brought.
void JournalWindowTest::frameStampedWhenItLeft() {
    VirtualBoard board;
    FormUnderTest form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ComPort1->settings().port = board.portPath();
    form.Button1->click();
    QVERIFY(form.ComPort1->Connected());
    QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::Key_J));
    auto* window = form.findChild<QWidget*>(QStringLiteral("JournalWindow"));
    QVERIFY(window);
    auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("MemoJournal"));
    window->findChild<QCheckBox*>(QStringLiteral("CheckBoxTrames"))->setChecked(true);

    board.setAnswer({});
    form.setOptionItemIndex(0); // 000 goes out, unanswered
    QVERIFY(board.waitForFrames(1));
    BoxCatcher boxes;
    // Read for a good while, as a user does.
    constexpr int BoxOpenMs = 2000;
    boxes.onBox = [](QMessageBox*) { QTest::qWait(BoxOpenMs); };
    const QTime before = QTime::currentTime();
    form.channelToggle(1)->click();
    QCOMPARE(boxes.captions().size(), 1);

    const QStringList lines = memo->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    const qsizetype frame = lines.indexOf(
        QRegularExpression(QStringLiteral("^\\S+  Trame envoyée : 001 \\(valeur 1\\)$")));
    QVERIFY2(frame >= 0, qPrintable(lines.join(u'|')));
    // Generous against a busy machine, and still far from the box's answer.
    const int stampedAfter = before.msecsTo(timeOf(lines.at(frame)));
    QVERIFY2(stampedAfter >= 0 && stampedAfter < BoxOpenMs / 2, qPrintable(lines.at(frame)));
    QVERIFY(frame + 1 < lines.size());
    QCOMPARE(lines.at(frame + 1).mid(14), QStringLiteral("Pas de signal de réception !"));
    // The newest line in sight from its start, its time first.
    QCOMPARE(memo->horizontalScrollBar()->value(), memo->horizontalScrollBar()->minimum());
}

QTEST_MAIN(JournalWindowTest)
#include "tst_journal_window.moc"
