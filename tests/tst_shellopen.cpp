/*
 * Tests shellOpen, which opens a path and later calls back with whether it opened and an exit
 * status. Tests add a StandInOpener, which records what it was asked to open and can be held,
 * released or given an exit status. openAndWait turns the callback into a result by running the
 * event loop. openerProcesses counts the QProcess children of the application. The tests cover
 * quoting of odd names, not blocking the caller, failures and a missing opener, desktop launchers
 * with and without their executable bit, and platformFileSize.
 */
#include "support/standinopener.h"
#include "support/testenv.h"

#include "platform/filesize.h"
#include "platform/shellopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <memory>

using namespace fenrot::test;

namespace {

QString scratch(const QString& name)
{
    return TestEnv::instance().makeScratchDir(name);
}

// Replaces all permissions with owner read and write, plus owner execute when asked, so no group
// or other bits remain.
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
    // The script is always executable; only the launcher's own bit changes, so that bit alone
    // decides whether the program may run.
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

// Waits up to 5 seconds, processing events, until the path exists; returns false on timeout.
bool waitForFile(const QString& path)
{
    return QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 5000);
}

struct Outcome
{
    bool reported = false;
    bool opened = false;
    // A value the callback never supplies in these tests, so an outcome left unreported cannot
    // pass as a success or as -1.
    int exitStatus = 99;
};

// Opens path and runs the event loop until the result has come.
Outcome openAndWait(const QString& path)
{
    // Shared ownership keeps the result alive even if the callback fires after this function has
    // timed out and returned; a plain local would then be written after it is gone.
    auto outcome = std::make_shared<Outcome>();
    shellOpen(path, [outcome](bool opened, int exitStatus) {
        *outcome = {true, opened, exitStatus};
    });
    // Waits up to 15 seconds. On timeout only a warning is printed, and the caller sees reported
    // as false.
    if (!QTest::qWaitFor([&] { return outcome->reported; }, 15000)) {
        qWarning("the opener did not report");
    }
    return *outcome;
}

// Counts only QProcess objects whose parent is the application instance; the tests expect the
// opener's processes to be found there while they run.
int openerProcesses()
{
    return QCoreApplication::instance()->findChildren<QProcess*>().size();
}

} // namespace

class TestShellOpen : public QObject
{
    Q_OBJECT

private slots:
    void opensDocumentsAndFoldersThroughTheOpener();
    void returnsWhileTheOpenerRuns();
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
    // A name that starts with "-" and holds a blank would look like an option or split in two if
    // it did not reach the opener as one argument.
    const QString file = dir + "/-report final.pdf";
    writeFile(file);
    QDir().mkpath(dir + "/folder");

    const Outcome document = openAndWait(file);
    QVERIFY(document.reported && document.opened);
    QCOMPARE(document.exitStatus, 0);
    QVERIFY(openAndWait(dir + "/folder/").opened);
    // A relative name reaches the opener whole, never as an option.
    QDir::setCurrent(dir);
    // The expected list holds the absolute path for this call too, so a relative name must reach
    // the opener resolved against the current folder.
    QVERIFY(openAndWait("-report final.pdf").opened);
    QCOMPARE(opener.opened(), QStringList({file, dir + "/folder/", file}));
}

void TestShellOpen::returnsWhileTheOpenerRuns()
{
    const QString dir = scratch("running");
    StandInOpener opener(dir + "/opener");
    opener.hold();
    const QString file = dir + "/picture.png";
    writeFile(file);

    bool timerRan = false;
    // A zero-delay timer only fires when the event loop runs, so seeing it fire shows the waits
    // below did not block the loop.
    QTimer::singleShot(0, [&] { timerRan = true; });
    QList<Outcome> outcomes;
    for (int i = 0; i < 3; ++i) {
        // Three opens of the same file are started without waiting; the callbacks append to a
        // local list that outlives all of them.
        shellOpen(file, [&outcomes](bool opened, int exitStatus) {
            outcomes.append({true, opened, exitStatus});
        });
    }
    // Back before any opener has ended, and the event loop goes on.
    QVERIFY(outcomes.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened().size(), 3, 10000);
    QVERIFY(timerRan);
    // Openers still running after a while have started their program.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 3, 10000);
    // The callbacks arrived while all three openers were still running, so the result is reported
    // before the opener process ends.
    QCOMPARE(opener.ended(), 0);
    for (const Outcome& outcome : qAsConst(outcomes)) {
        QVERIFY(outcome.opened);
        QCOMPARE(outcome.exitStatus, 0);
    }
    QCOMPARE(openerProcesses(), 3);
    // Each is reaped once it ends, and reports nothing more.
    opener.release();
    // Once released, each opener must end and its QProcess object must go away, with no second
    // callback, which leaves the outcome count at 3.
    QTRY_COMPARE_WITH_TIMEOUT(opener.ended(), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(openerProcesses(), 0, 10000);
    QCOMPARE(outcomes.size(), 3);
}

void TestShellOpen::reportsTheOpenersFailure()
{
    const QString dir = scratch("failure");
    StandInOpener opener(dir + "/opener");
    opener.setExitStatus(4);
    writeFile(dir + "/missing-program.xyz");
    const Outcome failed = openAndWait(dir + "/missing-program.xyz");
    QVERIFY(failed.reported && !failed.opened);
    QCOMPARE(failed.exitStatus, 4);
    // An empty path is reported as not opened with status -1, and no opener process is left
    // behind.
    const Outcome empty = openAndWait(QString());
    QVERIFY(empty.reported && !empty.opened);
    QCOMPARE(empty.exitStatus, -1);
    QCOMPARE(openerProcesses(), 0);
}

void TestShellOpen::reportsAMissingOpener()
{
    const QString dir = scratch("noopener");
    const QByteArray oldPath = qgetenv("PATH");
    // The PATH holds only a scratch folder; it is restored before the checks so a failing check
    // cannot leave it changed.
    qputenv("PATH", dir.toUtf8());
    writeFile(dir + "/a.txt");
    const Outcome outcome = openAndWait(dir + "/a.txt");
    qputenv("PATH", oldPath);
    QVERIFY(outcome.reported && !outcome.opened);
    QCOMPARE(outcome.exitStatus, -1);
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
    // With the bit set, the launcher's program runs and the opener is never used. Without it, the
    // launcher goes to the opener like any document and the program must not run.
    const QString launcher = writeLauncher(dir, executable);

    QVERIFY(openAndWait(launcher).opened);
    if (executable) {
        QVERIFY(waitForFile(dir + "/ran"));
        QCOMPARE(opener.opened(), QStringList());
    } else {
        // Opened as a document: the opener gets it, its program never runs.
        QCOMPARE(opener.opened(), QStringList({launcher}));
        // Gives a program that should not run 300 ms to leave its file before its absence is
        // checked.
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
    // A folder reports zero even with 50 files inside, and a path that does not exist also reports
    // zero.
    QCOMPARE(platformFileSize(QFileInfo(dir + "/folder")), qint64(0));
    QCOMPARE(platformFileSize(QFileInfo(dir + "/nothing")), qint64(0));
}

FENROT_TEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
