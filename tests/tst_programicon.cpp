// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ProgramIcon.h"

#include <QDirIterator>
#include <QIcon>
#include <QTest>

// The program's icon decodes its sizes on demand; what it hands out must be what the toolkit's own
// icon made from the same files hands out, since the window system gets its sizes from it.
class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void sameSizesAsTheFiles();
    void samePixelsAsTheToolkitsIcon_data();
    void samePixelsAsTheToolkitsIcon();

private:
    static QIcon fromFiles();
};

QIcon ProgramIconTest::fromFiles() {
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("ondavel-*.png")});
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}

void ProgramIconTest::sameSizesAsTheFiles() {
    const QList<QSize> sizes = programIcon().availableSizes();
    QCOMPARE(sizes, fromFiles().availableSizes());
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(256, 256)));
}

void ProgramIconTest::samePixelsAsTheToolkitsIcon_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QIcon::Mode>("mode");
    // The window system's requests: every size as drawn.
    for (const QSize& size : fromFiles().availableSizes())
        QTest::addRow("%dx%d", size.width(), size.height()) << size << QIcon::Normal;
    // Anything else goes to the toolkit: a size between two, a larger one, another mode.
    QTest::newRow("24x24, scaled") << QSize(24, 24) << QIcon::Normal;
    QTest::newRow("512x512") << QSize(512, 512) << QIcon::Normal;
    QTest::newRow("32x32 disabled") << QSize(32, 32) << QIcon::Disabled;
}

void ProgramIconTest::samePixelsAsTheToolkitsIcon() {
    QFETCH(QSize, size);
    QFETCH(QIcon::Mode, mode);
    const QImage expected = fromFiles().pixmap(size, mode).toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(programIcon().pixmap(size, mode).toImage(), expected);
}

QTEST_MAIN(ProgramIconTest)
#include "tst_programicon.moc"
