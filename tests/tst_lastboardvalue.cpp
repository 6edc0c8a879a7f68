// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestFiles.h"
#include "core/LastBoardValue.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The board's last confirmed value, kept per device in the runtime folder.
class LastBoardValueTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void keptPerDeviceInsideItsFolder_data();
    void keptPerDeviceInsideItsFolder();
    void unknownWithoutARuntimeFolderOrAValue();

private:
    std::unique_ptr<QTemporaryDir> runtime_;
};

// Qt Test calls this before every data row as well as every test function, so each starts with an
// empty folder: the entry count below relies on it, and so does the first load that must find
// nothing.
void LastBoardValueTest::init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
}

// No row may be /dev/pts/9, which the test saves as the other device.
void LastBoardValueTest::keptPerDeviceInsideItsFolder_data() {
    QTest::addColumn<QString>("device");
    QTest::newRow("a pseudo-terminal") << "/dev/pts/3";
    QTest::newRow("a stable name") << "/dev/serial/by-id/usb-Ondavel_Essai-if00-port0";
    QTest::newRow("a name that climbs") << "../../../etc/passwd";
    QTest::newRow("dots alone") << "..";
    QTest::newRow("spaces and accents") << "/dev/carte à l'atelier";
}

void LastBoardValueTest::keptPerDeviceInsideItsFolder() {
    QFETCH(QString, device);
    const QString path = lastBoardValuePath(device);
    QCOMPARE(QFileInfo(path).absolutePath(), runtime_->path() + QStringLiteral("/ondavel"));
    // Without a dot, the file name can be neither "." nor "..", whatever the device is called.
    QVERIFY(!QFileInfo(path).fileName().contains(u'.'));
    QVERIFY(saveLastBoardValue(device, 0x2A5));
    QCOMPARE(loadLastBoardValue(device), std::optional<OutputValue>(0x2A5));
    // Another device keeps its own, and the folder holds only the files, nothing half-written.
    QVERIFY(saveLastBoardValue(QStringLiteral("/dev/pts/9"), 0x001));
    QCOMPARE(loadLastBoardValue(device), std::optional<OutputValue>(0x2A5));
    QCOMPARE(QDir(runtime_->path() + QStringLiteral("/ondavel")).count(), 4u); // ., .., two
}

void LastBoardValueTest::unknownWithoutARuntimeFolderOrAValue() {
    const QString device = QStringLiteral("/dev/pts/3");
    QCOMPARE(loadLastBoardValue(device), std::nullopt);
    // Nothing has been saved in this test, so the folder must be made before a file is written by
    // hand.
    QVERIFY(QDir().mkpath(runtime_->path() + QStringLiteral("/ondavel")));
    writeFile(lastBoardValuePath(device), "pas une valeur\n");
    QCOMPARE(loadLastBoardValue(device), std::nullopt);
    // Well-formed but refused: as hexadecimal it is 1024, one above the ten-bit maximum 0x3FF,
    // whereas decimal 400 would be below 0x2A5 (677), which loads.
    writeFile(lastBoardValuePath(device), "400\n");
    QCOMPARE(loadLastBoardValue(device), std::nullopt);
    // Comes last, as the steps above need the folder; the path is then empty, and saving reports
    // failure.
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(lastBoardValuePath(device), QString());
    QVERIFY(!saveLastBoardValue(device, 0x001));
    QCOMPARE(loadLastBoardValue(device), std::nullopt);
}

QTEST_GUILESS_MAIN(LastBoardValueTest)
#include "tst_lastboardvalue.moc"
