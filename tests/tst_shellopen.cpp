#include "support/standinopener.h"
#include "support/testenv.h"

#include "platform/filesize.h"
#include "platform/shellopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace fenrot::test;

namespace {

QString scratch(const QString& name)
{
    return TestEnv::instance().makeScratchDir(name);
}

void makeExecutable(const QString& path, bool executable)
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) {
        permissions |= QFile::ExeOwner;
    }
    QFile::setPermissions(path, permissions);
}

// A launcher whose program leaves a file named "ran" beside it.
QString writeLauncher(const QString& dir, bool executable)
{
    const QString script = dir + "/program.sh";
    writeFile(script, QStringLiteral("#!/bin/sh\ntouch '%1/ran'\n").arg(dir).toUtf8());
    makeExecutable(script, true);
    const QString launcher = dir + "/tool.desktop";
    writeFile(launcher, QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\nExec=%1\n")
                            .arg(script)
                            .toUtf8());
    makeExecutable(launcher, executable);
    return launcher;
}

bool waitForFile(const QString& path)
{
    return QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 5000);
}

} // namespace

class TestShellOpen : public QObject
{
    Q_OBJECT

private slots:
    void opensDocumentsAndFoldersThroughTheOpener();
    void reportsTheOpenersFailure();
    void reportsAMissingOpener();
    void launcherRunsOnlyWithItsExecutableBit_data();
    void launcherRunsOnlyWithItsExecutableBit();
    void folderSizeIsZero();
};

void TestShellOpen::opensDocumentsAndFoldersThroughTheOpener()
{
    const QString dir = scratch("documents");
    StandInOpener opener(dir + "/opener");
    const QString file = dir + "/-report final.pdf";
    writeFile(file);
    QDir().mkpath(dir + "/folder");

    int status = 99;
    QVERIFY(shellOpen(file, &status));
    QCOMPARE(status, 0);
    QVERIFY(shellOpen(dir + "/folder/"));
    // A relative name reaches the opener whole, never as an option.
    QDir::setCurrent(dir);
    QVERIFY(shellOpen("-report final.pdf"));
    QCOMPARE(opener.opened(), QStringList({file, dir + "/folder/", file}));
}

void TestShellOpen::reportsTheOpenersFailure()
{
    const QString dir = scratch("failure");
    StandInOpener opener(dir + "/opener");
    opener.setExitStatus(4);
    writeFile(dir + "/missing-program.xyz");
    int status = 0;
    QVERIFY(!shellOpen(dir + "/missing-program.xyz", &status));
    QCOMPARE(status, 4);
    QVERIFY(!shellOpen(QString(), &status));
    QCOMPARE(status, -1);
}

void TestShellOpen::reportsAMissingOpener()
{
    const QString dir = scratch("noopener");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.toUtf8());
    writeFile(dir + "/a.txt");
    int status = 0;
    const bool opened = shellOpen(dir + "/a.txt", &status);
    qputenv("PATH", oldPath);
    QVERIFY(!opened);
    QCOMPARE(status, -1);
}

void TestShellOpen::launcherRunsOnlyWithItsExecutableBit_data()
{
    QTest::addColumn<bool>("executable");
    QTest::newRow("trusted") << true;
    QTest::newRow("untrusted") << false;
}

void TestShellOpen::launcherRunsOnlyWithItsExecutableBit()
{
    QFETCH(bool, executable);
    const QString dir = scratch(QTest::currentDataTag());
    StandInOpener opener(dir + "/opener");
    const QString launcher = writeLauncher(dir, executable);

    QVERIFY(shellOpen(launcher));
    if (executable) {
        QVERIFY(waitForFile(dir + "/ran"));
        QCOMPARE(opener.opened(), QStringList());
    } else {
        // Opened as a document: the opener gets it, its program never runs.
        QCOMPARE(opener.opened(), QStringList({launcher}));
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(dir + "/ran"));
    }
}

void TestShellOpen::folderSizeIsZero()
{
    const QString dir = scratch("sizes");
    writeFile(dir + "/five.txt", "12345");
    for (int i = 0; i < 50; ++i) {
        writeFile(dir + "/folder/f" + QString::number(i) + ".txt");
    }
    QCOMPARE(platformFileSize(QFileInfo(dir + "/five.txt")), qint64(5));
    QCOMPARE(platformFileSize(QFileInfo(dir + "/folder")), qint64(0));
    QCOMPARE(platformFileSize(QFileInfo(dir + "/nothing")), qint64(0));
}

FENROT_TEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
