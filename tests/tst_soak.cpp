// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoxCatcher.h"
#include "FormUnderTest.h"
#include "SoakRun.h"
#include "VirtualBoard.h"
#include "link/BoardLink.h"
#include "link/ComPort.h"

#include <QPushButton>
#include <QTest>

// Thousands of answered frames in a row, the two ways a user sends many: every frame exact at the
// board, every answer taken, no box. The memory these runs take is printed by bench_soak.
class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void longSession_data();
    void longSession();
};

void SoakTest::longSession_data() {
    QTest::addColumn<bool>("stepByStep");
    QTest::newRow("immediate commands") << false;
    QTest::newRow("step-by-step play") << true;
}

void SoakTest::longSession() {
    QFETCH(bool, stepByStep);
    VirtualBoard board;
    FormUnderTest form;
    BoxCatcher boxes;
    form.ComPort1->settings().port = board.portPath();
    form.Button1->click();
    QVERIFY(form.ComPort1->Connected());

    SoakRun run(form, board, boxes);
    const bool done = stepByStep ? run.stepByStep(10000, 1000) : run.immediate(10000);
    QVERIFY2(done, qPrintable(run.failure()));
    QCOMPARE(form.BoardLink1->pendingAnswers(), 0);
    QVERIFY(boxes.boxes().isEmpty());
}

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
