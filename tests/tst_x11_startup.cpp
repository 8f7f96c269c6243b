/*
 * Starts copies of the program under X11 and checks startup behaviour and ending from outside.
 * init wipes the settings file and the ZELNOR documents folder, then makes a fresh scratch folder
 * per case, in which each test builds its program copy. The cases cover where the data root is
 * placed, ending by signal, a second start refused with a dialog box, a crash that leaves a dump,
 * a log and a notice, the transient-for link to a desktop window, and the window id sent to a
 * host. Windows are found through the ProgramCopy helpers and inspected with KWindowInfo and
 * xdotool.
 */
#include "support/childlines.h"
#include "support/programcopy.h"
#include "support/standin.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include <KWindowInfo>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace fenrot::test;

namespace {

QString settingsFile()
{
    return TestEnv::instance().configHome() + "/ZELNOR.ini";
}

QString storedRoot()
{
    return QSettings(settingsFile(), QSettings::IniFormat).value("zelnorFenrotDir").toString();
}

// Gone, or a zombie that nobody has reaped yet.
bool processGone(qint64 pid)
{
    // kill with signal 0 only probes for the process; a failure means it no longer exists or
    // cannot be signalled, and both count as gone.
    if (::kill(pid_t(pid), 0) != 0) {
        return true;
    }
    const QByteArray stat = readFile(QString("/proc/%1/stat").arg(pid));
    // The state letter follows the last ')' and a space in /proc/<pid>/stat. The last ')' is used
    // because the command name in parentheses may itself contain one. A missing file gives no ')'
    // and counts as gone.
    const int end = stat.lastIndexOf(')');
    return end < 0 || stat.mid(end + 2, 1) == "Z";
}

WId transientFor(WId window)
{
    // Asks only for WM_TRANSIENT_FOR, the window this one is declared to belong to.
    return KWindowInfo(window, NET::Properties(), NET::WM2TransientFor).transientFor();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dataRoot_data();
    void dataRoot();
    void endedFromOutside_data();
    void endedFromOutside();
    void secondStartRefused_data();
    void secondStartRefused();
    void crashLeavesDumpAndLog();
    void desktopOwner_data();
    void desktopOwner();
    void hostHandle_data();
    void hostHandle();

private:
    // Scratch folder of the running case, set afresh by init before each case.
    QString m_scratch;
};

void TestStartup::init()
{
    // Every case starts as on a new machine.
    QFile::remove(settingsFile());
    QDir(TestEnv::instance().documentsDir() + "/ZELNOR").removeRecursively();
    // Named by test function and data tag, so each row gets its own folder.
    m_scratch = TestEnv::instance().makeScratchDir(QTest::currentTestFunction() + QString("-") +
                                                   QTest::currentDataTag());
}

void TestStartup::dataRoot_data()
{
    // %S is the case's scratch folder, %D the documents folder.
    QTest::addColumn<bool>("stored");  // zelnorFenrotDir holds %S\Data\Cells
    QTest::addColumn<bool>("appData"); // an "AppData" folder beside the program's
    QTest::addColumn<QString>("root");

    // The rows follow an order: a stored value wins even when an AppData folder exists, then comes
    // AppData beside the program (which sits in Tools/App), then the documents folder.
    QTest::newRow("stored value") << true << true << "%S/Data/Cells";
    QTest::newRow("AppData beside the program") << false << true << "%S/Tools/AppData/Fenrot";
    QTest::newRow("documents") << false << false << "%D/ZELNOR/Fenrot";
}

void TestStartup::dataRoot()
{
    QFETCH(bool, stored);
    QFETCH(bool, appData);
    QFETCH(QString, root);
    root.replace("%S", m_scratch).replace("%D", TestEnv::instance().documentsDir());
    const QString storedValue = QString(m_scratch + "/Data/Cells").replace('/', '\\');
    if (stored) {
        QVERIFY(QDir().mkpath(m_scratch + "/Data"));
        QSettings(settingsFile(), QSettings::IniFormat).setValue("zelnorFenrotDir", storedValue);
    }
    if (appData) {
        QVERIFY(QDir().mkpath(m_scratch + "/Tools/AppData"));
    }

    ProgramCopy fenrot(m_scratch + "/Tools/App");
    QVERIFY(fenrot.start());
    QVERIFY2(fenrot.waitForWindow(), qPrintable(fenrot.errorOutput()));
    QVERIFY(QDir(root).exists());
    QVERIFY(QDir(root + "/config").exists());
    // A stored value is left as it was; otherwise the chosen root is written back with
    // backslashes.
    QCOMPARE(storedRoot(), stored ? storedValue : QString(root).replace('/', '\\'));
    QVERIFY(fenrot.endWith(SIGTERM));
    // The config path line is looked for only after endWith, in the copy's full error output.
    QVERIFY2(fenrot.errorOutput().contains("config path----- " + root + "\n"),
             qPrintable(fenrot.errorOutput()));
}

void TestStartup::endedFromOutside_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestStartup::endedFromOutside()
{
    QFETCH(int, signal);
    ProgramCopy fenrot(m_scratch + "/App");
    QVERIFY(fenrot.start());
    QVERIFY(fenrot.waitForWindow());
    // endWith signals the running copy; the case passes when it succeeds for each of the three
    // signals.
    QVERIFY(fenrot.endWith(signal));
}

void TestStartup::secondStartRefused_data()
{
    // Without XDG_RUNTIME_DIR, what stands where the temporary folder would
    // hold the program's own: nothing, a folder open to others, or one that
    // another user made first.
    QTest::addColumn<QString>("runtime");
    QTest::newRow("private runtime folder") << "xdg";
    QTest::newRow("no runtime folder") << "none";
    QTest::newRow("temporary one open to others") << "open";
    QTest::newRow("temporary one of another user") << "other user";
}

void TestStartup::secondStartRefused()
{
    QFETCH(QString, runtime);
    ProgramCopy first(m_scratch + "/first");
    // Another copy, so that the two logs do not share a folder.
    ProgramCopy second(m_scratch + "/second");
    // The xdg row keeps the environment as it is. The other rows run both copies without
    // XDG_RUNTIME_DIR and with TMPDIR set to the scratch tmp folder.
    if (runtime != "xdg") {
        const QString tmp = m_scratch + "/tmp";
        // The folder the program would use under TMPDIR carries the effective user id in its name.
        const QString taken = tmp + "/fenrot-runtime-" + QString::number(::geteuid());
        QVERIFY(QDir().mkpath(tmp));
        if (runtime != "none") {
            QVERIFY(QDir().mkdir(taken));
            // Mode 0755 lets others read and enter the folder; the open row stops here.
            QVERIFY(::chmod(QFile::encodeName(taken).constData(), 0755) == 0);
        }
        if (runtime == "other user") {
            if (::geteuid() != 0) {
                QSKIP("only root can give a folder to another user");
            }
            QVERIFY(::chmod(QFile::encodeName(taken).constData(), 0700) == 0);
            // Makes the folder private and hands it to another uid; giving it to another user
            // needs root, hence the skip above.
            QVERIFY(::chown(QFile::encodeName(taken).constData(), 65534, 65534) == 0);
        }
        for (ProgramCopy* copy : {&first, &second}) {
            copy->unsetEnv("XDG_RUNTIME_DIR");
            // Both copies get the same environment, so they look for each other in the same place.
            copy->setEnv("TMPDIR", tmp);
        }
    }
    QVERIFY(first.start());
    const WId firstWindow = first.waitForWindow();
    QVERIFY(firstWindow);

    QVERIFY(second.start());
    const WId box = second.waitForWindow();
    QVERIFY2(box, qPrintable(second.errorOutput()));
    // The second copy shows a dialog instead of a main window and is still running while the
    // dialog waits.
    QVERIFY(KWindowInfo(box, NET::WMWindowType).windowType(NET::AllTypesMask) == NET::Dialog);
    // The box comes after the data root has been settled.
    QVERIFY(second.errorOutput().contains("config path-----"));
    QCOMPARE(second.process().state(), QProcess::Running);

    QProcess key;
    key.start("xdotool", {"key", "--window", QString::number(box), "Escape"});
    QVERIFY(key.waitForFinished(10000));
    // Escape closes the box and the second copy ends; it must exit normally with code 0 and log
    // the warning.
    QVERIFY(second.waitForEnd());
    // With the box focused the press goes through the server, and a release
    // that comes after the box has gone is aimed at its dead id: release
    // Escape through the server too, so that it is not held for later cases.
    key.start("xdotool", {"keyup", "Escape"});
    QVERIFY(key.waitForFinished(10000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY2(second.log().contains("(Warning) | tavnQX process already exists!\r\n"),
             qPrintable(second.log()));

    QCOMPARE(first.process().state(), QProcess::Running);
    // The first copy keeps only its main window and its log never mentions the second start.
    QCOMPARE(first.visibleWindows(), QList<WId>{firstWindow});
    QVERIFY(!first.log().contains("already exists"));
    QVERIFY(first.endWith(SIGTERM));
}

void TestStartup::crashLeavesDumpAndLog()
{
    const QString work = m_scratch + "/work";
    QDir().mkpath(work);
    const QString notice = m_scratch + "/notice.txt";
    ProgramCopy fenrot(m_scratch + "/App");
    fenrot.setEnv("FENROT_NOTICE_OUTPUT", notice);
    const QDate before = QDate::currentDate();
    // Started with work as its working folder, which is where the dump is looked for.
    QVERIFY(fenrot.start({}, work));
    QVERIFY(fenrot.waitForWindow());

    ::kill(pid_t(fenrot.pid()), SIGSEGV);
    QVERIFY(fenrot.waitForEnd());
    QCOMPARE(fenrot.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(fenrot.process().exitCode(), int(SIGSEGV));

    const QStringList dumps = QDir(work).entryList({"*.dmp"}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    // The dump is named by date; both the date before the start and the date after the crash are
    // accepted, in case the run crosses midnight.
    QVERIFY2(dumps.first() == before.toString("yyyy_MM_dd") + ".dmp" ||
                 dumps.first() == QDate::currentDate().toString("yyyy_MM_dd") + ".dmp",
             qPrintable(dumps.first()));
    QVERIFY(QFileInfo(work + "/" + dumps.first()).size() > 0);
    const QString log = fenrot.log();
    // The $ means these two Fatal lines must be the last lines of the log.
    QVERIFY2(
        log.contains(QRegularExpression("\\(Fatal\\) \\| Exception Code: b\r\n"
                                        "\\[[^\\]]+\\] \\(Fatal\\) \\| Exception addr: 0\r\n$")),
        qPrintable(log));
    // The notice file is polled for up to 10 seconds until it holds exactly this text.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readFile(notice)),
                              QString::fromUtf8("程序遇到异常退出,需要手动重新启动本程序\n"),
                              10000);

    // The crashed instance left nothing behind that refuses the next start.
    ProgramCopy again(m_scratch + "/again");
    QVERIFY(again.start());
    const WId window = again.waitForWindow();
    QVERIFY(window);
    // Checked by window type, since the refusal box is a Dialog.
    QVERIFY(KWindowInfo(window, NET::WMWindowType).windowType(NET::AllTypesMask) != NET::Dialog);
    QVERIFY(again.endWith(SIGTERM));
}

void TestStartup::desktopOwner_data()
{
    QTest::addColumn<QString>("other"); // the other program's window
    QTest::newRow("a desktop window") << "desktop";
    QTest::newRow("no desktop window") << "normal";
}

void TestStartup::desktopOwner()
{
    QFETCH(QString, other);
    StandIn standIn(other);
    QVERIFY(standIn.id());

    ProgramCopy fenrot(m_scratch + "/App");
    QVERIFY(fenrot.start());
    const WId window = fenrot.waitForWindow();
    QVERIFY(window);
    if (other == "desktop") {
        QTRY_COMPARE_WITH_TIMEOUT(transientFor(window), standIn.id(), 10000);
        // The owner's end is the program's end.
        QVERIFY(standIn.destroyWindow());
        QVERIFY(fenrot.waitForEnd());
        QCOMPARE(fenrot.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(fenrot.process().exitCode(), 0);
    } else {
        // With an ordinary window as the only other window, the program must not attach to it.
        QVERIFY(transientFor(window) != standIn.id());
        QVERIFY(fenrot.endWith(SIGTERM));
    }
}

void TestStartup::hostHandle_data()
{
    // %1 is the host's window id.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("sent");

    QTest::newRow("started by the host") << QStringList{"--start"} << true;
    QTest::newRow("mainhandle:HOST;x:1") << QStringList{"mainhandle:%1;x:1"} << true;
    QTest::newRow("x:1;mainhandle:HOST") << QStringList{"x:1;mainhandle:%1"} << true;
    // Nothing must arrive when mainhandle has no value, or when an earlier pair has mainhandle as
    // its value.
    QTest::newRow("mainhandle alone") << QStringList{"mainhandle"} << false;
    QTest::newRow("a:mainhandle stops the search")
        << QStringList{"a:mainhandle;mainhandle:%1"} << false;
    QTest::newRow("no argument") << QStringList() << false;
}

void TestStartup::hostHandle()
{
    QFETCH(QStringList, args);
    QFETCH(bool, sent);

    ProgramCopy fenrot(m_scratch + "/App");
    QProcess host;
    ChildLines hostLines(host, 15000);
    // In the --start row the host launches the program itself and reports its pid; otherwise the
    // test starts the program with the argument filled in.
    const bool byHost = args == QStringList{"--start"};
    host.setWorkingDirectory(m_scratch);
    host.start(binPath("fenrothost"),
               byHost ? QStringList{"--start", fenrot.program()} : QStringList());
    // "window " is 7 characters, so mid(7) leaves the host's window id.
    const QString hostWindow = hostLines.next("window ").mid(7);
    QVERIFY(!hostWindow.isEmpty());

    qint64 pid = 0;
    if (byHost) {
        // "started pid=" is 12 characters, so mid(12) leaves the number.
        pid = hostLines.next("started pid=").mid(12).toLongLong();
    } else {
        for (QString& arg : args) {
            arg = arg.arg(hostWindow);
        }
        QVERIFY(fenrot.start(args));
        pid = fenrot.pid();
    }
    QVERIFY(pid > 0);
    QList<WId> windows;
    // Polls for up to 20 seconds; the assignment inside the condition keeps the last list seen.
    QTRY_VERIFY_WITH_TIMEOUT(!(windows = visibleWindowsOf(pid)).isEmpty(), 20000);
    QCOMPARE(windows.size(), 1);

    // The handle goes out before the window is shown.
    ::kill(pid_t(pid), SIGTERM);
    // processGone also accepts a zombie, which the host may not yet have reaped.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 20000);
    // The host is told to quit only after the program has gone, so every message it received is
    // already in its output.
    host.write("quit\n");
    QVERIFY(host.waitForFinished(10000));
    const QStringList received = hostLines.seen().filter("received ");
    if (sent) {
        QCOMPARE(received.size(), 1);
        // The text must carry the program's own window id, as seen before the signal.
        QVERIFY2(received.first().endsWith(" text=fenrot:" + QString::number(windows.first())),
                 qPrintable(received.first()));
    } else {
        QCOMPARE(received, QStringList());
    }
}

FENROT_TEST_MAIN(TestStartup)
#include "tst_x11_startup.moc"
