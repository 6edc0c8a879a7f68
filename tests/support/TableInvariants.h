// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/StepTable.h"

#include <QTest>

// The three rules every edit keeps, checked over the whole table: steps hold "0" or "1", the
// rows after them are empty, and only the last step's label carries the marker.
inline void verifyInvariants(const StepTable& table, qint32 stepCount) {
    QVERIFY(stepCount >= 1 && stepCount <= StepTable::MaxSteps);
    for (int row = 1; row < StepTable::RowCount; ++row) {
        const QString label =
            row == stepCount ? QString::number(row) + QStringLiteral(" >>") : QString::number(row);
        QCOMPARE(table.cell(0, row), label);
        for (int col = 1; col < StepTable::ColumnCount; ++col) {
            const QString& text = table.cell(col, row);
            if (row <= stepCount)
                QVERIFY2(text == QLatin1String("0") || text == QLatin1String("1"),
                         qPrintable(QStringLiteral("row %1").arg(row)));
            else
                QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("row %1").arg(row)));
        }
    }
}

inline void verifyHeadings(const StepTable& table) {
    QCOMPARE(table.cell(0, 0), QStringLiteral("Pas n°"));
    QCOMPARE(table.cell(1, 0), QStringLiteral("Voie 10"));
    QCOMPARE(table.cell(10, 0), QStringLiteral("Voie 1"));
}
