// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/StepTable.h"

#include <QTest>

namespace {

const QString Zero = QStringLiteral("0");
const QString One = QStringLiteral("1");

// The three rules every edit keeps, checked over the whole table.
void verifyInvariants(const StepTable& table, qint32 stepCount) {
    QVERIFY(stepCount >= 1 && stepCount <= StepTable::MaxSteps);
    for (int row = 1; row < StepTable::RowCount; ++row) {
        const QString label =
            row == stepCount ? QString::number(row) + QStringLiteral(" >>") : QString::number(row);
        QCOMPARE(table.cell(0, row), label);
        for (int col = 1; col < StepTable::ColumnCount; ++col) {
            const QString& text = table.cell(col, row);
            if (row <= stepCount)
                QVERIFY2(text == Zero || text == One,
                         qPrintable(QStringLiteral("row %1").arg(row)));
            else
                QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("row %1").arg(row)));
        }
    }
}

void verifyHeadings(const StepTable& table) {
    QCOMPARE(table.cell(0, 0), QStringLiteral("Pas n°"));
    QCOMPARE(table.cell(1, 0), QStringLiteral("Voie 10"));
    QCOMPARE(table.cell(10, 0), QStringLiteral("Voie 1"));
}

void paintRow(StepTable& table, int row, const QString& text) {
    for (int col = 1; col < StepTable::ColumnCount; ++col)
        table.setCell(col, row, text);
}

void verifyRow(const StepTable& table, int row, const QString& text) {
    for (int col = 1; col < StepTable::ColumnCount; ++col)
        QCOMPARE(table.cell(col, row), text);
}

StepTable::Step stepOf(const char* bits) {
    StepTable::Step step{};
    for (std::size_t i = 0; i < step.size(); ++i)
        step[i] = bits[i] == '1';
    return step;
}

} // namespace

class TestStepTable : public QObject {
    Q_OBJECT
private slots:
    void startsWithOneStepOfZeros() {
        const StepTable table;
        verifyHeadings(table);
        verifyInvariants(table, 1);
        verifyRow(table, 1, Zero);
    }

    void appendsUpToTheLimitThenChangesNothing() {
        StepTable table;
        qint32 count = 1;
        paintRow(table, 1, One);
        for (int i = 0; i < 1023; ++i)
            count = table.appendStep(count);
        QCOMPARE(count, 1024);
        verifyInvariants(table, count);
        verifyRow(table, 1, One);
        verifyRow(table, 1024, Zero);
        QCOMPARE(table.cell(0, 1024), QStringLiteral("1024 >>"));

        table.setCell(3, 1024, One);
        count = table.appendStep(count);
        QCOMPARE(count, 1024);
        verifyInvariants(table, count);
        QCOMPARE(table.cell(3, 1024), One);
        QCOMPARE(table.cell(0, 1023), QStringLiteral("1023"));
        verifyHeadings(table);
    }

    void removesDownToOneStepThenZeroesIt() {
        StepTable table;
        qint32 count = 1;
        for (int i = 0; i < 4; ++i)
            count = table.appendStep(count);
        for (int row = 1; row <= 5; ++row)
            paintRow(table, row, One);

        count = table.removeLastStep(count);
        QCOMPARE(count, 4);
        verifyInvariants(table, count);
        QCOMPARE(table.cell(0, 5), QStringLiteral("5"));
        QCOMPARE(table.cell(0, 4), QStringLiteral("4 >>"));
        verifyRow(table, 4, One);

        while (count > 1)
            count = table.removeLastStep(count);
        verifyInvariants(table, count);
        verifyRow(table, 1, One);

        count = table.removeLastStep(count);
        QCOMPARE(count, 1);
        verifyInvariants(table, count);
        verifyRow(table, 1, Zero);
        QCOMPARE(table.cell(0, 2), QStringLiteral("2"));
        verifyHeadings(table);
    }

    void reappendedStepIsZeros() {
        StepTable table;
        qint32 count = table.appendStep(table.appendStep(1));
        paintRow(table, 3, One);
        count = table.appendStep(table.removeLastStep(count));
        QCOMPARE(count, 3);
        verifyInvariants(table, count);
        verifyRow(table, 3, Zero);
    }

    void fillReplacesEveryStep_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("loaded");
        QTest::newRow("fewer steps than before") << 8 << 3;
        QTest::newRow("more steps than before") << 2 << 5;
        QTest::newRow("the whole table") << 1 << 1024;
    }

    void fillReplacesEveryStep() {
        QFETCH(int, before);
        QFETCH(int, loaded);
        StepTable table;
        qint32 count = 1;
        while (count < before)
            count = table.appendStep(count);
        for (int row = 1; row <= before; ++row)
            paintRow(table, row, One);

        std::vector<StepTable::Step> steps(std::size_t(loaded), stepOf("0000000000"));
        steps.front() = stepOf("1000000001");
        steps.back() = stepOf("0110000010");
        count = table.fill(steps);
        QCOMPARE(count, loaded);
        verifyInvariants(table, count);
        QCOMPARE(table.steps(count), steps);
        QCOMPARE(table.cell(1, 1), One);
        QCOMPARE(table.cell(2, 1), Zero);
        verifyHeadings(table);
    }
};

QTEST_APPLESS_MAIN(TestStepTable)
#include "tst_steptable.moc"
