// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The journal without a window: its lines, their time, and the lines it keeps.
#include "core/Journal.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class JournalTest : public QObject {
    Q_OBJECT
private slots:
    void linesWithTheirTime();
    void keepsTheLastLines();
};

void JournalTest::linesWithTheirTime() {
    Journal journal;
    QSignalSpy added(&journal, &Journal::lineAdded);
    journal.add(QTime(9, 5, 7, 42), QStringLiteral("Port ouvert : /dev/pts/3"));
    journal.add(QStringLiteral("Port fermé : /dev/pts/3"));
    QCOMPARE(journal.lines().front(), QStringLiteral("09:05:07.042  Port ouvert : /dev/pts/3"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  Port fermé"))
                .match(journal.lines().back())
                .hasMatch());
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).toString(), journal.lines().back());
    QCOMPARE(journal.text(), journal.lines().front() + u'\n' + journal.lines().back() + u'\n');
}

// A day of frames leaves the last lines, and no more.
void JournalTest::keepsTheLastLines() {
    Journal journal;
    const int extra = 50;
    for (int line = 1; line <= Journal::MaxLines + extra; ++line)
        journal.add(QTime(12, 0), QString::number(line));
    QCOMPARE(int(journal.lines().size()), Journal::MaxLines);
    QCOMPARE(journal.lines().front(), QStringLiteral("12:00:00.000  %1").arg(extra + 1));
    QCOMPARE(journal.lines().back(),
             QStringLiteral("12:00:00.000  %1").arg(Journal::MaxLines + extra));
}

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
