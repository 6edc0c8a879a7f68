// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TableInvariants.h"
#include "core/StepTable.h"

#include <QTest>

namespace {

const QString Zero = QStringLiteral("0");
const QString One = QStringLiteral("1");

// Rows and columns count from 1 here; column 0 is left untouched.
void paintRow(StepTable& table, int row, const QString& text) {
    for (int col = 1; col < StepTable::ColumnCount; ++col)
        table.setCell(col, row, text);
}

// A failed QCOMPARE returns from this helper only, so the calling test runs on, already marked as
// failed.
void verifyRow(const StepTable& table, int row, const QString& text) {
    for (int col = 1; col < StepTable::ColumnCount; ++col)
        QCOMPARE(table.cell(col, row), text);
}

// Character i sets element i, which lands in column i + 1; `bits` needs at least as many
// characters as a step has elements, since its length isn't checked.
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

    void fillReplacesEveryStep_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("loaded");
        // Shrinking from 8 to 3 must leave no old row counted.
        QTest::newRow("fewer steps than before") << 8 << 3;
        QTest::newRow("more steps than before") << 2 << 5;
        QTest::newRow("the whole table") << 1 << 1024;
    }

    void fillReplacesEveryStep() {
        QFETCH(int, before);
        QFETCH(int, loaded);
        StepTable table;
        qint32 count = table.fill(std::vector<StepTable::Step>(std::size_t(before)));
        // Ones everywhere make any cell that the second fill misses stand out against its mostly
        // zero steps.
        for (int row = 1; row <= before; ++row)
            paintRow(table, row, One);

        std::vector<StepTable::Step> steps(std::size_t(loaded), stepOf("0000000000"));
        // Distinct end steps expose a shifted or reversed order; `loaded` must be at least 2, or
        // the next line would overwrite this one.
        steps.front() = stepOf("1000000001");
        steps.back() = stepOf("0110000010");
        count = table.fill(steps);
        QCOMPARE(count, loaded);
        verifyInvariants(table, count);
        QCOMPARE(table.steps(count), steps);
        // Read directly, because a round trip through steps() alone could hide a mapping that is
        // wrong both ways.
        QCOMPARE(table.cell(1, 1), One);
        QCOMPARE(table.cell(2, 1), Zero);
        verifyHeadings(table);
    }
};

QTEST_APPLESS_MAIN(TestStepTable)
#include "tst_steptable.moc"
